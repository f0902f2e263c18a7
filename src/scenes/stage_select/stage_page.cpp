// One page of 24 stage buttons (6 columns, 4 rows) and the arrows to the neighbouring pages.
#include <string>

#include "record/player_record.h"
#include "scenes/stage_select/scene_stage_select.h"

namespace tl {

namespace {

constexpr int kColumns = 6;
constexpr float kFirstCentreX = 147;
constexpr float kFirstCentreY = 445;
constexpr float kColumnGap = 43;
constexpr float kRowGap = 12;
constexpr float kSlideSeconds = 0.3f;

// Page 1 takes the default image, as does any page number without a case of its own.
const char* PageButtonImage(int page) {
  switch (page) {
    case 2:
      return "image/ui_stagebutton_empty2.png";
    case 3:
      return "image/ui_stagebutton_empty4.png";
    case 4:
      return "image/ui_stagebutton_empty5.png";
    default:
      return "image/ui_stagebutton_empty3.png";
  }
}

}  // namespace

// Slots count from 1, which the arithmetic in AttachStageButton relies on. The first page gets no
// left arrow and the last page no right one.
void SceneStageSelect::AttachButtons() {
  for (int slot = 1; slot <= kStagesPerPage; ++slot) AttachStageButton(slot);

  if (g_currentPage > 1) {
    auto* left =
        engine::MenuItemImage::create("image/ui_left.png", "image/ui_left.png",
                                      [this](engine::Node* s) { OnMenuLeftPageButtonCallback(s); });
    engine::Menu* menu = engine::Menu::create(left);
    menu->setPosition(left->getContentSize().width / 2, winSize.height / 2);
    addChild(menu, 1);
  }
  if (g_currentPage < kStagePageCount) {
    auto* right = engine::MenuItemImage::create(
        "image/ui_right.png", "image/ui_right.png",
        [this](engine::Node* s) { OnMenuRightPageButtonCallback(s); });
    engine::Menu* menu = engine::Menu::create(right);
    menu->setPosition(winSize.width - right->getContentSize().width / 2, winSize.height / 2);
    addChild(menu, 1);
  }
}

// With 24 stages a page, slot 8 of page 2 is stage 8 + 24 = 32. Subtracting 1 from the slot makes
// column and row count from 0: 7 % 6 = column 1, 7 / 6 = row 1.
void SceneStageSelect::AttachStageButton(int slot) {
  const int stageNumber = slot + kStagesPerPage * (g_currentPage - 1);
  const bool locked = stageNumber > g_lastUnlockStageNumber;
  const std::string image =
      locked ? "image/ui_stagebutton_lock.png" : PageButtonImage(g_currentPage);

  // stageNumber is captured by value because the callback runs long after this local is gone. A
  // locked button has the callback too; OnMenuStageButtonCallback does the refusing.
  auto* button = engine::MenuItemImage::create(image, image, [this, stageNumber](engine::Node* s) {
    OnMenuStageButtonCallback(s, stageNumber);
  });
  const engine::Size size = button->getContentSize();
  const int column = (slot - 1) % kColumns;
  const int row = (slot - 1) / kColumns;
  engine::Menu* menu = engine::Menu::create(button);
  // The first centre is the top left button; later rows subtract from y, so they go down the
  // screen. Spacing follows the size of the image in use.
  menu->setPosition(kFirstCentreX + column * (size.width + kColumnGap),
                    kFirstCentreY - row * (size.height + kRowGap));
  addChild(menu, 1);

  // A locked stage shows just the lock image, without its number.
  if (locked) return;
  engine::Label* number =
      engine::Label::createWithSystemFont(std::to_string(stageNumber), "Gurmukhi MN", 55);
  number->setColor(engine::Color3B::blue());
  number->setAnchorPoint({0.5f, 0.5f});
  number->setPosition(size.width / 2, size.height / 2);
  button->addChild(number, 2);
}

void SceneStageSelect::OnMenuLeftPageButtonCallback(engine::Node* sender) {
  (void)sender;
  engine::log("Left");
  // Keeps g_currentPage at 1 or above even if the callback runs again after the page has already
  // changed.
  if (g_currentPage <= 1) return;
  // The page must change before createScene, since the stage numbers, images and arrows of a page
  // are all worked out from g_currentPage.
  --g_currentPage;
  engine::Director::getInstance()->replaceScene(SceneStageSelect::createScene(),
                                                engine::Transition::slideInFromLeft(kSlideSeconds));
}

void SceneStageSelect::OnMenuRightPageButtonCallback(engine::Node* sender) {
  (void)sender;
  engine::log("Right");
  // The upper counterpart of the check in the left callback: the page stays at or below
  // kStagePageCount.
  if (g_currentPage >= kStagePageCount) return;
  ++g_currentPage;
  engine::Director::getInstance()->replaceScene(
      SceneStageSelect::createScene(), engine::Transition::slideInFromRight(kSlideSeconds));
}

}  // namespace tl
