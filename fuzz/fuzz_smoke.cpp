// A fuzz target's quick run for the test suite, without libFuzzer: every corpus file as it is,
// then a fixed series of mutations of each (byte flips, boundary values in 16- and 32-bit
// fields, cuts, repeated and moved slices). A crash or an abort fails the test.
//   <smoke program> <rounds per file> <corpus folder or file>...
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void run(const Bytes& b) {
  LLVMFuzzerTestOneInput(b.data(), b.size());
}

void collect(const std::string& path, std::vector<std::string>* files) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;
  if (S_ISREG(st.st_mode)) {
    files->push_back(path);
    return;
  }
  DIR* d = S_ISDIR(st.st_mode) ? ::opendir(path.c_str()) : nullptr;
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") collect(path + "/" + name, files);
  }
  ::closedir(d);
}

Bytes mutate(Bytes b, std::minstd_rand& rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
  static const uint32_t kBoundaries[] = {0,      1,      2,          7,           8,
                                         16,     0x7f,   0x80,       0xff,        0x7fff,
                                         0x8000, 0xffff, 0x7fffffff, 0x80000000u, 0xffffffffu};
  const int edits = 1 + int(rng() % 3);
  for (int i = 0; i < edits; ++i) {
    switch (rng() % 6) {
      case 0:
        if (!b.empty()) b[pick(b.size())] ^= uint8_t(1u << (rng() % 8));
        break;
      case 1:
      case 2: {
        const uint32_t v = kBoundaries[pick(std::size(kBoundaries))];
        const size_t width = rng() % 2 ? 4 : 2;
        if (b.size() < width) break;
        const size_t at = pick(b.size() - width + 1);
        for (size_t k = 0; k < width; ++k) b[at + k] = uint8_t(v >> (8 * k));
        break;
      }
      case 3:
        b.resize(pick(b.size() + 1));
        break;
      case 4: {  // a slice repeated elsewhere: a second chunk of the same kind
        if (b.empty()) break;
        const size_t from = pick(b.size()), len = 1 + pick(std::min<size_t>(64, b.size() - from));
        const Bytes slice(b.begin() + long(from), b.begin() + long(from + len));
        b.insert(b.begin() + long(pick(b.size() + 1)), slice.begin(), slice.end());
        break;
      }
      default: {
        if (b.empty()) break;
        const size_t from = pick(b.size()), len = 1 + pick(b.size() - from);
        b.erase(b.begin() + long(from), b.begin() + long(from + len));
        break;
      }
    }
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <rounds per file> <corpus folder or file>...\n", argv[0]);
    return 2;
  }
  const long rounds = std::strtol(argv[1], nullptr, 10);
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) collect(argv[i], &files);
  if (files.empty()) {
    std::fprintf(stderr, "no corpus files\n");
    return 2;
  }
  std::minstd_rand rng(20261226);  // the same mutations every run, so a failure reproduces
  long inputs = 0;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    const Bytes seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run(seed);
    ++inputs;
    for (long r = 0; r < rounds; ++r, ++inputs) run(mutate(seed, rng));
  }
  std::printf("%ld inputs from %zu corpus files, no crash\n", inputs, files.size());
  return 0;
}
