// The test ASIO driver installed in this prefix as a registry file would install it, beside a second
// entry whose class has no server, and removed again, so that programs run by other tests (qorv.exe
// among them) find only the drivers they were meant to. Tests that install it, and those that run
// qorv.exe, hold the resource lock "wine_desktop".
#pragma once

#include <windows.h>

#include <string>

#include "tests/windows/asio/TestDriver.h"

namespace asio_test {

inline constexpr const char* kDriverName = "ZQ Test ASIO";
inline constexpr const char* kMissingName = "ZQ Test ASIO (not installed)";
inline constexpr const char* kMissingClassId = "{5A71A510-0000-4000-8000-00000000DEAD}";
inline constexpr const char* kSettings[] = {
    "ZQ_TEST_ASIO_INPUTS", "ZQ_TEST_ASIO_OUTPUTS", "ZQ_TEST_ASIO_INPUT_TYPES", "ZQ_TEST_ASIO_OUTPUT_TYPES",
    "ZQ_TEST_ASIO_RATES",  "ZQ_TEST_ASIO_BLOCK",   "ZQ_TEST_ASIO_FAIL",        "ZQ_TEST_ASIO_CLOCK"};

inline bool setString(HKEY root, const std::string& path, const char* value, const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG written = RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                        static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

inline std::string driverKey(const char* name) { return std::string("SOFTWARE\\ASIO\\") + name; }
inline std::string serverKey() { return std::string("CLSID\\") + ZQ_TEST_ASIO_CLSID; }

// `file` is the driver's DLL as Wine reaches it; `withMissing` adds the entry that cannot be loaded.
inline bool install(const char* file, bool withMissing = true) {
    return setString(HKEY_LOCAL_MACHINE, driverKey(kDriverName), "CLSID", ZQ_TEST_ASIO_CLSID) &&
           setString(HKEY_LOCAL_MACHINE, driverKey(kDriverName), "Description", kDriverName) &&
           setString(HKEY_CLASSES_ROOT, serverKey() + "\\InprocServer32", nullptr, file) &&
           setString(HKEY_CLASSES_ROOT, serverKey() + "\\InprocServer32", "ThreadingModel", "Both") &&
           (!withMissing || setString(HKEY_LOCAL_MACHINE, driverKey(kMissingName), "CLSID", kMissingClassId));
}

inline void uninstall() {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, driverKey(kDriverName).c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, driverKey(kMissingName).c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, serverKey().c_str());
}

// Clears the driver's settings, so that each test chooses its own.
inline void clearSettings() {
    for (const char* name : kSettings) SetEnvironmentVariableA(name, nullptr);
}

}  // namespace asio_test
