#pragma once
// What the plug-in menu's commands do: open the About box, the maker's web page, the
// separate utility, the manual or the sample files, run the viewport shader setup or the
// host's spreadsheet, or store the language setting for the next start.

// Runs command `id`; false for an id that is not one of the menu's commands (and for the
// Language item, which only holds its submenu). Failures are told through ShowMessage.
bool RunMenuCommand(int id);

// The messages, English ids.
constexpr int ReinstallMessageId = 19890;  // manual or samples not found
constexpr int ShaderSetupNotStartedMessageId = 19896;
constexpr int ShaderSetupFailedMessageId = 19897;  // not found, or a non-zero exit code
constexpr int ShaderSetupDoneMessageId = 19898;
constexpr int LanguageRestartMessageId = 19899;
constexpr int WebsiteAddressId = 19090;
