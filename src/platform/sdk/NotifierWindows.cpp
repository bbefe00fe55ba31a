// The desktop notifier of Windows: a balloon of the game's icon in the notification area
// (Shell_NotifyIcon), answered on a message-only window of our own that Pump and the agent's wait
// serve. A click on the balloon is the "Play" action.
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/sdk/Notifications.h"
#include "platform/system/Desktop.h"
#include "platform/system/Paths.h"

namespace quintaro {

namespace {

constexpr UINT kCallback = WM_APP + 17;
constexpr UINT kIconId = 1;

std::wstring Wide(const std::string& utf8) { return PathFromText(utf8).wstring(); }

class TrayNotifier final : public DesktopNotifier {
 public:
  explicit TrayNotifier(DesktopNotifierOptions options) : options_(std::move(options)) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = &TrayNotifier::Proc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"QuintaroReminders";
    RegisterClassW(&cls);  // a second notifier finds it registered
    window_ = CreateWindowExW(0, cls.lpszClassName, L"Quintaro", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance,
                              nullptr);
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    icon_ = ExtractIconW(GetModuleHandleW(nullptr), ExecutablePath().c_str(), 0);
  }
  ~TrayNotifier() override {
    if (added_) {
      NOTIFYICONDATAW d = Base();
      Shell_NotifyIconW(NIM_DELETE, &d);
    }
    if (window_) DestroyWindow(window_);
    if (icon_ && icon_ != reinterpret_cast<HICON>(1)) DestroyIcon(icon_);
  }
  TrayNotifier(const TrayNotifier&) = delete;
  TrayNotifier& operator=(const TrayNotifier&) = delete;

  void Show(const NotificationContent& c, DeliveryDone done) override {
    if (!window_) return done(DeliveryResult{false, "no window for the notification area", 0});
    NOTIFYICONDATAW d = Base();
    d.uFlags = NIF_MESSAGE | NIF_TIP | NIF_INFO | (icon_ ? NIF_ICON : 0);
    d.uCallbackMessage = kCallback;
    d.hIcon = icon_;
    std::wcsncpy(d.szTip, L"Quintaro", ARRAYSIZE(d.szTip) - 1);
    std::wcsncpy(d.szInfoTitle, Wide(c.title).c_str(), ARRAYSIZE(d.szInfoTitle) - 1);
    std::wcsncpy(d.szInfo, Wide(c.text).c_str(), ARRAYSIZE(d.szInfo) - 1);
    d.dwInfoFlags = NIIF_INFO;
    const BOOL ok = Shell_NotifyIconW(added_ ? NIM_MODIFY : NIM_ADD, &d);
    if (!ok) {
      char why[96];
      std::snprintf(why, sizeof why, "the notification area refused it (error 0x%08lx)",
                    static_cast<unsigned long>(GetLastError()));
      return done(DeliveryResult{false, why, 0});
    }
    if (!added_) {
      d.uVersion = NOTIFYICON_VERSION_4;
      Shell_NotifyIconW(NIM_SETVERSION, &d);
    }
    added_ = true;
    open_ = 1;
    done(DeliveryResult{true, {}, ++shown_});
  }

  void Pump() override {
    MSG msg;
    while (window_ && PeekMessageW(&msg, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  int Open() const override {
    const_cast<TrayNotifier*>(this)->Pump();
    return open_;
  }

 private:
  NOTIFYICONDATAW Base() const {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = window_;
    d.uID = kIconId;
    return d;
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TrayNotifier*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == kCallback) {
      switch (LOWORD(lParam)) {
        case NIN_BALLOONUSERCLICK:
          self->open_ = 0;
          if (self->options_.on_play) self->options_.on_play();
          break;
        case NIN_BALLOONTIMEOUT:
        case NIN_BALLOONHIDE:
          self->open_ = 0;
          break;
        default:
          break;
      }
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  DesktopNotifierOptions options_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  bool added_ = false;
  int open_ = 0;
  std::uint32_t shown_ = 0;
};

}  // namespace

std::unique_ptr<DesktopNotifier> MakeDesktopNotifier(DesktopNotifierOptions options) {
  return std::make_unique<TrayNotifier>(std::move(options));
}

}  // namespace quintaro
#endif
