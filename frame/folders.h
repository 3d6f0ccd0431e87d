#pragma once
// The per-machine data folders, the installer's registry values and the lookup of
// installed files. Paths are Windows paths and stay in that form.

#include <string>

#include <windows.h>

// Installation key under HKEY_LOCAL_MACHINE and its string values (read only).
constexpr const wchar_t* InstallRegistryKey = L"SOFTWARE\\QUOLT\\Lintra for 3ds Max\\4.0.0";
constexpr const wchar_t* ManualDirValue = L"ManualDir";
constexpr const wchar_t* ToolsDirValue = L"ToolsDir";
constexpr const wchar_t* HWShaderValue = L"HWShader";
constexpr const wchar_t* SamplesDirValue = L"SamplesDir";

// Folder paths, each built (and its folder created, ignoring failure) on the first call
// and kept until FreeFolderPaths. The text stays valid until then. Null only when the
// system has no common documents folder.
//   maker folder:   common documents + "\QUOLT"
//   product folder: maker folder + "\Lintra 4 for 3ds Max\"
//   Configs folder: product folder + "\Configs\"   (two backslashes before "Configs")
//   Presets folder: product folder + "\Presets\"
//   plug-in folder: drive and folder of the plug-in's file, with a closing backslash
//                   (not created)
const wchar_t* GetMakerDataDir();
const wchar_t* GetUserDataDir();
const wchar_t* GetConfigsDir();
const wchar_t* GetPresetsDir();
const wchar_t* GetPluginDir();

// Forgets every folder path (at unload; tests use it to start over).
void FreeFolderPaths();

// The text of a string value (REG_SZ or REG_EXPAND_SZ) up to its first NUL; empty when
// the key cannot be opened, the value cannot be read or has another type.
std::wstring ReadRegistryString(HKEY root, const wchar_t* subKey, const wchar_t* valueName);

// Full path of an installed file, looked for in the folders of the registry values
// "ManualDir" and "ToolsDir", the plug-in folder and
// "C:\Program Files\QUOLT\Lintra 4 for 3ds Max\", in that order; the first folder that
// holds the file wins. A folder gets a closing backslash when it lacks one. A value that
// is missing or empty is skipped, so nothing is ever found in the current folder.
// Empty when no folder holds the file.
std::wstring FindInstalledFile(const wchar_t* fileName);
