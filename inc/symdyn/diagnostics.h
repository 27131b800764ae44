// Process-level utilities: the error reporter and small helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace symdyn {

/// Writes "error: ", the message and an end of line (flushed) on stderr; returns normally.
void print_error(const std::string& message);

/// Writes "memory: " on stdout (flushed), then one line per process of the current (effective)
/// user whose line "user pid command-line" contains `text` literally, in increasing pid order:
/// its virtual size, two spaces, its resident size (KiB). The process table is read from /proc;
/// `text` is only ever searched for, never given to a shell or another program.
void print_memory(const std::string& text);

/// a + (rand() mod (b - a + 1)), from the platform generator without reseeding it; a <= b.
int32_t random_in_range(int32_t a, int32_t b);

/// Releases the text held in `slot` (if any) and stores a fresh copy of `source` (with its
/// terminating NUL) there; a null source counts as the empty text.
void replace_text(std::unique_ptr<char[]>& slot, const char* source);

}  // namespace symdyn
