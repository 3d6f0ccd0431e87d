#pragma once
// Telling the user that a settings file they asked to write (a preset list, a defaults
// file) could not be written, so a preset is not lost silently at the next start.

class MemIniHandler;

// Shows one message naming the file, with the exclamation icon (nothing in quiet mode).
void ReportSaveFailure(const wchar_t* path);

// Writes the handler to `path` and reports a failure once; the handler's contents stay as
// they are either way. Answers whether the file was written.
bool SaveToFileOrReport(const MemIniHandler& ini, const wchar_t* path);
