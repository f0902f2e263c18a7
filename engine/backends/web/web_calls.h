// The page's functions the browser backends call (web_backend.js, linked as a JavaScript
// library). Only the backends in this folder include this.
#pragma once

#include <cstdint>

extern "C" {
// Drawing: the record layout once (packedRecordLayout's JSON), then one call a frame.
void tlweb_record_layout(const char* json);
void tlweb_bind_texture(uint32_t id, const char* path);
void tlweb_draw(const float* records, int count, const char* texts, int textBytes, int clearR,
                int clearG, int clearB);
// Sound: paths are asset-relative ("sound/coin.wav").
void tlweb_audio_preload(const char* path);
void tlweb_audio_music_play(const char* path, int loop);
void tlweb_audio_music_pause();
void tlweb_audio_music_resume();
void tlweb_audio_music_stop();
unsigned tlweb_audio_effect_play(const char* path, int loop, float pitch, float pan, float gain);
void tlweb_audio_silence(int on);
// The player's music and effects volumes, 0..100.
void tlweb_audio_volumes(int music, int effects);
// The canvas as it is now, kept by the page under name (a script's screenshot); 0 on failure.
int tlweb_canvas_snapshot(const char* name);
// The save folder's storage: values are byte strings, one char per byte.
int tlweb_storage_get(const char* key, char** value, int* size);
int tlweb_storage_set(const char* key, const char* value, int size);
void tlweb_storage_remove(const char* key);
// Keys that start with prefix are committed apart from the save, and only to IndexedDB.
void tlweb_storage_keep_apart(const char* prefix);
// The keys that start with prefix, one a line, in a malloc'd C string; nullptr without storage.
char* tlweb_storage_list(const char* prefix);
// One log line to the browser's console at its level (0 debug, 1 info, 2 warn, 3 error).
void tlweb_console(int level, const char* line);
}
