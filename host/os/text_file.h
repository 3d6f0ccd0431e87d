#pragma once
// Opening files by Windows path with the C runtime's modes. In text mode ("t" or no
// letter) every "\n" written reaches the disk as "\r\n", and reading turns "\r\n" back
// into "\n". The FILE* works with the standard stdio calls (fputs, fwrite, fgets, fclose).

#include <cstdio>

// Modes: "r", "w" or "a", then any of "t" (text, the default) and "b" (binary). "+" is
// opened only in binary mode. "x" after "w" creates a new file only: an existing one, or a
// link there, fails with EEXIST. Answers null (errno set) when the file cannot be opened
// or the mode is not one of these. Only files open: a folder, FIFO or device at the path
// answers null with EACCES, without waiting on it.
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
