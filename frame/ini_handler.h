#pragma once
// Access to one ini file, with typed readers and writers of single keys. Numbers are
// written and parsed in the C locale.

#include <string>

#include <geom.h>
#include <windows.h>

class INode;

// Path limit of every ini handler: 1023 characters (UTF-16 units) plus the terminator.
constexpr int IniPathMaxLength = 1023;
// Keys and formatted values of the typed readers and writers: 127 characters plus the
// terminator.
constexpr int IniTextBufferSize = 128;

// An ini file at a path, read and written through the system profile functions, which
// compare section and key names without regard to case.
class IniHandler {
public:
    // Empty path.
    IniHandler() = default;
    // The folder followed directly by the file name (the system's file names start with
    // a backslash). Empty when either is missing or the joined path is too long.
    IniHandler(const wchar_t* folder, const wchar_t* fileName);
    virtual ~IniHandler() = default;

    IniHandler(const IniHandler&) = default;
    IniHandler& operator=(const IniHandler&) = default;

    // Nonzero on success.
    virtual BOOL WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value);
    // Nonzero when a non-empty value was found; `buffer` then holds it, cut to
    // bufferSize - 1 characters. Else 0 with an empty buffer.
    virtual BOOL ReadString(const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                            int bufferSize);

    // Whether a read can find anything: the file exists. A defaults file is usually missing,
    // and each key read would look for it in its folder again.
    virtual bool CanRead() const;

    const wchar_t* GetPath() const { return path.c_str(); }
    bool HasPath() const { return !path.empty(); }

protected:
    // Sets the path, refusing one longer than IniPathMaxLength (the path is then empty).
    void SetPath(std::wstring newPath);

private:
    std::wstring path;
};

// The main settings file "lintra4.ini" in the product folder. Sections and keys:
// "General"/"Language", "Material"/"legacyViewportMode". Holds nothing but its path, so
// every read sees the file as it is on disk.
class LintraIni : public IniHandler {
public:
    LintraIni();
};

// Typed readers answer 1 when the key was found and 0 otherwise; the target is left
// unchanged when the key is missing or its value does not parse. Writers answer the
// handler's WriteString result.
BOOL ReadIniInt(IniHandler& ini, const wchar_t* section, const wchar_t* key, int& value);
BOOL WriteIniInt(IniHandler& ini, const wchar_t* section, const wchar_t* key, int value);
BOOL ReadIniUInt(IniHandler& ini, const wchar_t* section, const wchar_t* key, unsigned& value);
BOOL WriteIniUInt(IniHandler& ini, const wchar_t* section, const wchar_t* key, unsigned value);
// "%u %u", for instance a class id; both values must parse.
BOOL ReadIniUIntPair(IniHandler& ini, const wchar_t* section, const wchar_t* key, unsigned& first,
                     unsigned& second);
BOOL WriteIniUIntPair(IniHandler& ini, const wchar_t* section, const wchar_t* key, unsigned first,
                      unsigned second);
// "%f" (six decimals).
BOOL ReadIniFloat(IniHandler& ini, const wchar_t* section, const wchar_t* key, float& value);
BOOL WriteIniFloat(IniHandler& ini, const wchar_t* section, const wchar_t* key, float value);
// "%f %f %f" (red, green, blue); all three must parse.
BOOL ReadIniColor(IniHandler& ini, const wchar_t* section, const wchar_t* key, Color& value);
BOOL WriteIniColor(IniHandler& ini, const wchar_t* section, const wchar_t* key, const Color& value);
// The node's name; writes nothing and answers 1 when there is no node.
BOOL WriteIniNodeName(IniHandler& ini, const wchar_t* section, const wchar_t* key, INode* node);
// The text unchanged.
BOOL ReadIniString(IniHandler& ini, const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                   int bufferSize);
BOOL WriteIniString(IniHandler& ini, const wchar_t* section, const wchar_t* key,
                    const wchar_t* value);

// Cuts a key or formatted value to what fits a buffer of IniTextBufferSize characters.
std::wstring CutToIniText(std::wstring text);
