#include "ZQ/Dlg/File/Win32.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "ZQ/Win/Win32.h"

namespace {

constexpr const char* kTitle = "File preset";
// Added to a name typed without extension; deliberately not the filter's extension.
constexpr const char* kDefaultExtension = "bin";

// The host's window that holds the editor, or none while it is closed or without an owner.
HWND ownerWindow(const ZQ_Win* owner) {
    const auto* window = dynamic_cast<const ZQ_Win_Win32*>(owner);
    return window ? window->parent : nullptr;
}

// No extension in the last part of the name.
bool isBare(const char* name) {
    const char* last = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/') last = p + 1;
    return std::strchr(last, '.') == nullptr;
}

bool exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

const char* ZQ_Dlg_File_Win32::open() { return run(false); }

const char* ZQ_Dlg_File_Win32::save() { return run(true); }

const char* ZQ_Dlg_File_Win32::run(bool saving) {
    // The dialog writes into a copy, so that a cancelled or failed dialog keeps the last path.
    char chosen[kPathSize];
    std::memcpy(chosen, path, sizeof chosen);
    chosen[kPathSize - 1] = '\0';

    OPENFILENAMEA record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = ownerWindow(owner);
    record.hInstance = GetModuleHandleA(nullptr);
    record.lpstrFilter = filter;
    record.lpstrFile = chosen;
    record.nMaxFile = kPathSize;
    record.lpstrInitialDir = ".";
    record.lpstrTitle = kTitle;
    record.lpstrDefExt = kDefaultExtension;
    record.Flags = saving ? OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT : OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!(saving ? GetSaveFileNameA(&record) : GetOpenFileNameA(&record))) return nullptr;

    if (saving && isBare(chosen)) {
        // The dialog adds the default extension itself; should it not have, the completed name has not
        // been confirmed yet.
        const std::size_t length = std::strlen(chosen);
        if (length + 1 + std::strlen(kDefaultExtension) >= kPathSize) return nullptr;
        chosen[length] = '.';
        std::strcpy(chosen + length + 1, kDefaultExtension);
        if (exists(chosen)) {
            char question[kPathSize + 64];
            std::snprintf(question, sizeof question, "%s already exists.\nDo you want to replace it?",
                          chosen);
            if (MessageBoxA(record.hwndOwner, question, kTitle, MB_YESNO | MB_ICONWARNING) != IDYES)
                return nullptr;
        }
    }
    std::memcpy(path, chosen, sizeof path);
    return path;
}
