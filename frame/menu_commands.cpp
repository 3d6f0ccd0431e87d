#include "frame/menu_commands.h"

#include <string>

#include <IPathConfigMgr.h>
#include <IUtilityPanel.h>
#include <actiontable.h>
#include <maxapi.h>
#include <shellapi.h>
#include <windows.h>

#include "frame/about_dialog.h"
#include "frame/action_manager.h"
#include "frame/folders.h"
#include "frame/language.h"
#include "frame/message_box.h"
#include "frame/stored_names.h"

namespace {

// The host's utility panel core interface, and its spreadsheet command (action 24040 of
// its action table 24040).
constexpr Interface_ID UtilityPanelCoreInterfaceId(0x7476DC, 0x4364DC);
constexpr ActionTableId SpreadsheetTableId = 24040;
constexpr int SpreadsheetCommandId = 24040;
constexpr int HostFolderId = 20;  // the host's installation folder, given to the setup
constexpr DWORD UnknownExitCode = 65535;
constexpr INT_PTR LastShellError = 32;  // answers up to this are failures

void Tell(int messageId, UINT icon) {
    ShowMessage(StringOrEmpty(messageId).c_str(), icon);
}

void OpenWebsite() {
    const std::wstring address = StringOrEmpty(WebsiteAddressId);
    ShellExecuteW(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOW);
}

void OpenExternalUtility() {
    auto* panel = static_cast<IUtilityPanel*>(GetCOREInterface(UtilityPanelCoreInterfaceId));
    ClassDesc* utility = FindExternalUtilityClass();
    if (panel && utility) panel->OpenUtility(utility);
}

// The answer is a message id: the failure to tell, or the success message.
int SetUpShader() {
    std::wstring program =
        ReadRegistryString(HKEY_LOCAL_MACHINE, InstallRegistryKey, HWShaderValue);
    if (program.empty()) program = FindInstalledFile(ShaderSetupProgram);
    if (program.empty()) return ShaderSetupFailedMessageId;
    const wchar_t* hostFolder = IPathConfigMgr::GetPathConfigMgr()->GetDir(HostFolderId);
    const std::wstring parameters = L"\"" + std::wstring(hostFolder ? hostFolder : L"") + L"\"";

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) return ShaderSetupNotStartedMessageId;
    // The setup is a modal install step: the user-interface thread waits for it to end.
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD exitCode = UnknownExitCode;
    GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    return exitCode == 0 ? ShaderSetupDoneMessageId : ShaderSetupFailedMessageId;
}

void RunSpreadsheet() {
    ActionTable* table = GetCOREInterface()->GetActionManager()->FindTable(SpreadsheetTableId);
    ActionItem* action = table ? table->GetAction(SpreadsheetCommandId) : nullptr;
    if (action) action->Execute();
}

void StoreLanguage(LANGID language) {
    Tell(LanguageRestartMessageId, MB_ICONINFORMATION);
    WriteLanguageSetting(language);
}

// Opens a document or folder with the shell; false when there is none or the shell fails.
bool OpenWithShell(const std::wstring& path) {
    if (path.empty()) return false;
    const INT_PTR answer = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return answer > LastShellError;
}

void OpenManual() {
    // The running language decides, not the stored setting.
    const wchar_t* name = IsJapaneseLanguage(GetLanguage()) ? ManualJapanese : ManualEnglish;
    if (!OpenWithShell(FindInstalledFile(name))) Tell(ReinstallMessageId, MB_ICONEXCLAMATION);
}

void OpenSampleFiles() {
    const std::wstring folder =
        ReadRegistryString(HKEY_LOCAL_MACHINE, InstallRegistryKey, SamplesDirValue);
    if (!OpenWithShell(folder)) Tell(ReinstallMessageId, MB_ICONEXCLAMATION);
}

void RunShaderSetup() {
    const int message = SetUpShader();
    Tell(message, message == ShaderSetupDoneMessageId ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
}

struct CommandRun {
    MenuCommand command;
    void (*run)();
};
constexpr CommandRun CommandRuns[] = {
    {MenuCommand::About, ShowAboutDialog},
    {MenuCommand::Website, OpenWebsite},
    {MenuCommand::DisplayVextrol, OpenExternalUtility},
    {MenuCommand::ShaderSetup, RunShaderSetup},
    {MenuCommand::Spreadsheet, RunSpreadsheet},
    {MenuCommand::Manual, OpenManual},
    {MenuCommand::SampleFiles, OpenSampleFiles},
};

}  // namespace

bool RunMenuCommand(int id) {
    LANGID language = 0;
    if (LanguageOfCommand(id, language)) {
        StoreLanguage(language);
        return true;
    }
    for (const CommandRun& c : CommandRuns) {
        if (static_cast<int>(c.command) != id) continue;
        c.run();
        return true;
    }
    return false;
}
