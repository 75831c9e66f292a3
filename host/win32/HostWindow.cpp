#include "host/win32/HostWindow.h"

#include <windows.h>

#include "ZQ_cfuncs/ZQ_cfuncs.h"
#include "host/win32/Documentation_Win32.h"
#include "host/win32/MenuBar_Win32.h"

namespace qorv::host {

namespace {

constexpr DWORD kMainStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kLeft = 50, kTop = 50;

HINSTANCE module() { return static_cast<HINSTANCE>(hInstance); }

StandaloneHost* hostOf(HWND window) {
    return reinterpret_cast<StandaloneHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK mainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window) return 0;
    switch (message) {
        case WM_CLOSE:
            // The driver stops before the instances go; the window is destroyed after the loop.
            ShowWindow(window, SW_HIDE);
            if (StandaloneHost* host = hostOf(window)) host->shutDown();
            PostQuitMessage(0);
            return 0;
        case WM_COMMAND:
            // Only the menu's commands: no accelerator (high word 1) and no control (a window handle).
            if (HIWORD(wParam) == 0 && lParam == 0)
                if (StandaloneHost* host = hostOf(window)) host->command(LOWORD(wParam));
            return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Registered once per process: the test runs several windows one after another.
bool registerClasses() {
    static const bool registered = [] {
        WNDCLASSEXA main{};
        main.cbSize = sizeof main;
        main.style = CS_BYTEALIGNCLIENT | CS_SAVEBITS;
        main.lpfnWndProc = mainWindowProcedure;
        main.hInstance = module();
        main.hIcon = LoadIconA(module(), "icon");
        main.hIconSm = LoadIconA(module(), "ComboSmallIcon");
        main.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
        main.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        main.lpszClassName = kMainWindowClass;
        WNDCLASSEXA effect = main;
        effect.lpfnWndProc = DefWindowProcA;
        effect.hIcon = nullptr;
        effect.hIconSm = nullptr;
        effect.hbrBackground = CreateSolidBrush(RGB(32, 64, 96));
        effect.lpszClassName = kEffectWindowClass;
        return RegisterClassExA(&main) != 0 && RegisterClassExA(&effect) != 0;
    }();
    return registered;
}

}  // namespace

int runHostWindow(HostSetup setup) {
    if (!registerClasses()) return 1;
    Win32MenuBar menus;
    HWND mainWindow = CreateWindowExA(0, kMainWindowClass, "QORV", kMainStyle, kLeft, kTop, 600, 450, nullptr,
                                      menus.bar(), module(), nullptr);
    if (!mainWindow) return 1;
    menus.ownedByWindow();
    HWND effectWindow = CreateWindowExA(0, kEffectWindowClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                        mainWindow, nullptr, module(), nullptr);
    setDocumentationOwner(mainWindow);

    StandaloneHost host(menus, reinterpret_cast<uintptr_t>(effectWindow), std::move(setup));
    SetWindowLongPtrA(mainWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host));
    // The drivers and the Audio menu, the first driver with its first mode, and the first instance,
    // whose editor opens in the effect window.
    host.startUp();

    int width = 0, height = 0;
    host.editorRect(width, height);  // reports a missing rectangle itself and gives 600 by 800
    const std::string product = host.productString();
    if (!product.empty()) SetWindowTextA(mainWindow, product.c_str());
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, kMainStyle, TRUE, 0);
    MoveWindow(mainWindow, kLeft, kTop, outer.right - outer.left, outer.bottom - outer.top, TRUE);
    MoveWindow(effectWindow, 0, 0, width, height, TRUE);
    ShowWindow(mainWindow, SW_SHOW);
    ZQ_initall();

    MSG message;
    int exitCode = 0;
    while (true) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            exitCode = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // The shutdown has run (WM_CLOSE); the host must be gone before the window that points at it.
    SetWindowLongPtrA(mainWindow, GWLP_USERDATA, 0);
    setDocumentationOwner(nullptr);
    host.shutDown();
    DestroyWindow(mainWindow);
    return exitCode;
}

}  // namespace qorv::host
