#pragma once
// Telling the user that a settings file they asked to write (a preset list, a defaults
// file) could not be written, so a preset is not lost silently at the next start.

#include <functional>

class IniHandler;
class MemIniHandler;

// Shows one message naming the file, with the exclamation icon (nothing in quiet mode).
void ReportSaveFailure(const wchar_t* path);

// Writes the handler to `path` and reports a failure once (the box, and a debug-output line
// with the system's reason); the handler's contents stay as they are either way. Answers
// whether the file was written.
bool SaveToFileOrReport(const MemIniHandler& ini, const wchar_t* path);

// Runs the writes against the file of a file-backed handler and reports the file once when
// any of them failed. Answers whether every write succeeded.
bool WriteOrReport(const IniHandler& ini, const std::function<void(IniHandler&)>& writes);
