#include "frame/control_extensions.h"

#include <algorithm>
#include <vector>

#include <windows.h>

#include "frame/icons_and_colors.h"
#include "frame/module_seams.h"

namespace {

constexpr UINT_PTR ExtensionTimerId = 1;
constexpr std::int64_t TicksPerMs = 10'000;
// Where the tip is shown to measure it without being seen.
constexpr int MeasureX = 31073;
constexpr int MeasureY = 31073;

// The host's monotonic clock in 100-ns ticks.
std::int64_t Now100ns() {
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const std::int64_t rate = std::max<std::int64_t>(frequency.QuadPart, 1);
    return count.QuadPart / rate * 10'000'000 + count.QuadPart % rate * 10'000'000 / rate;
}

void StartDeadlineTimer(HWND control, int milliseconds, std::int64_t& deadline) {
    KillTimer(control, ExtensionTimerId);
    deadline = Now100ns() + static_cast<std::int64_t>(milliseconds) * TicksPerMs;
    SetTimer(control, ExtensionTimerId, static_cast<UINT>(std::max(milliseconds, 1)), nullptr);
}

// Timer 1 fired: true once the deadline has passed, else the timer waits out the rest.
bool DeadlinePassed(HWND control, std::int64_t deadline) {
    KillTimer(control, ExtensionTimerId);
    const std::int64_t now = Now100ns();
    if (now > deadline) return true;
    const std::int64_t remainingMs = (deadline - now) / TicksPerMs;
    SetTimer(control, ExtensionTimerId, static_cast<UINT>(std::max<std::int64_t>(remainingMs, 1)),
             nullptr);
    return false;
}

template <typename Extension>
Extension* ExtensionOf(HWND window) {
    return reinterpret_cast<Extension*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

RECT MonitorRect(HWND window) {
    MONITORINFO info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcMonitor;
}

}  // namespace

// ---- typing delay

DelayCallbackControlExtension::DelayCallbackControlExtension(HWND control, Callback callback)
    : control(control), callback(std::move(callback)) {
    if (!control) return;
    previousUserData = GetWindowLongPtrW(control, GWLP_USERDATA);
    previousProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
}

DelayCallbackControlExtension::~DelayCallbackControlExtension() {
    if (!control || !IsWindow(control)) return;
    KillTimer(control, ExtensionTimerId);
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
    SetWindowLongPtrW(control, GWLP_USERDATA, previousUserData);
}

void DelayCallbackControlExtension::StartTimer(int milliseconds) {
    if (!control || !callback) return;
    StartDeadlineTimer(control, milliseconds, deadline);
}

LRESULT CALLBACK DelayCallbackControlExtension::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                           LPARAM lParam) {
    auto* self = ExtensionOf<DelayCallbackControlExtension>(window);
    if (message == WM_TIMER && wParam == ExtensionTimerId) {
        if (DeadlinePassed(window, self->deadline)) self->callback(window);
        return 0;
    }
    return CallWindowProcW(self->previousProc, window, message, wParam, lParam);
}

// ---- separator

SeperatorExtension::SeperatorExtension(HWND control, Callback callback)
    : control(control), callback(std::move(callback)) {
    if (!control) return;
    previousUserData = GetWindowLongPtrW(control, GWLP_USERDATA);
    previousProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
}

SeperatorExtension::~SeperatorExtension() {
    if (!control || !IsWindow(control)) return;
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
    SetWindowLongPtrW(control, GWLP_USERDATA, previousUserData);
}

void SeperatorExtension::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(control, &paint);
    if (!dc) return;
    RECT client;
    GetClientRect(control, &client);
    const int cx = (client.left + client.right) / 2;
    const int cy = (client.top + client.bottom) / 2;
    HBRUSH brush = CreateSolidBrush(GetSeparatorColor());
    for (int x = cx - 6; x <= cx + 6; x += 2) {
        const RECT bar{x, cy - 2, x + 1, cy + 2};
        FillRect(dc, &bar, brush);
    }
    const RECT leftBand{client.left, cy - 1, cx - 9, cy + 1};
    const RECT rightBand{cx + 10, cy - 1, client.right, cy + 1};
    FillRect(dc, &leftBand, brush);
    FillRect(dc, &rightBand, brush);
    DeleteObject(brush);
    EndPaint(control, &paint);
}

LRESULT CALLBACK SeperatorExtension::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    auto* self = ExtensionOf<SeperatorExtension>(window);
    switch (message) {
        case WM_PAINT:
            self->Paint();
            return 0;
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_MOUSEMOVE:
            if (GetCapture() != window) {
                SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
            } else if (self->callback) {
                self->callback(window, GET_X_LPARAM(lParam) - self->press.x,
                               GET_Y_LPARAM(lParam) - self->press.y);
            }
            return 0;
        case WM_LBUTTONDOWN:
            SetCapture(window);
            SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
            self->press = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            return 0;
        default:
            return CallWindowProcW(self->previousProc, window, message, wParam, lParam);
    }
}

// ---- list box tooltip

namespace {
// The list boxes' own procedure, taken from the first list box extended.
WNDPROC nativeListboxProc = nullptr;
}  // namespace

ListboxExtension::ListboxExtension(HWND dialog, HWND listBox, Callback callback)
    : listBox(listBox), callback(std::move(callback)) {
    tooltip = CreateWindowExW(WS_EX_TOPMOST, L"tooltips_class32", nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_NOANIMATE | TTS_NOFADE,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog,
                              nullptr, Lnt4ModuleImage(), nullptr);
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(listBox);
    tool.lpszText = text.data();
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 9999);
    if (!listBox) return;
    SetWindowLongPtrW(listBox, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(listBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
    if (!nativeListboxProc) nativeListboxProc = previous;
}

void ListboxExtension::StartTimer(int milliseconds) {
    if (!listBox || !callback) return;
    StartDeadlineTimer(listBox, milliseconds, deadline);
}

void ListboxExtension::SetTipText(const std::wstring& newText) {
    text = newText;
    tool.lpszText = text.data();
    SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

int ListboxExtension::MeasureTip(const std::wstring& newText) {
    SetTipText(newText);
    SendMessageW(tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(MeasureX, MeasureY));
    SendMessageW(tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    RECT r;
    GetWindowRect(tooltip, &r);
    return r.bottom - r.top;
}

namespace {

std::wstring ItemText(HWND listBox, int i) {
    const LRESULT length = SendMessageW(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    SendMessageW(listBox, LB_GETTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
}

}  // namespace

void ListboxExtension::BuildTipText() {
    const int count = static_cast<int>(SendMessageW(listBox, LB_GETCOUNT, 0, 0));
    std::wstring all;
    for (int i = 0; i < count; ++i)
        all += ItemText(listBox, i) + L'\n';
    const RECT monitor = MonitorRect(listBox);
    const int monitorHeight = monitor.bottom - monitor.top;
    if (MeasureTip(all) + 1 <= monitorHeight) return;
    const int oneLine = MeasureTip(L"1");
    const int lineHeight = MeasureTip(L"1\n2") - oneLine;
    if (lineHeight <= 0) {
        MeasureTip(all);  // line heights unknown: stay with the whole list
        return;
    }
    scrollMode = true;
    linesPerPage = (monitorHeight - oneLine - 1) / lineHeight + 1;
    BuildPage();
}

void ListboxExtension::BuildPage() {
    const int count = static_cast<int>(SendMessageW(listBox, LB_GETCOUNT, 0, 0));
    int first = static_cast<int>(SendMessageW(listBox, LB_GETTOPINDEX, 0, 0));
    int last = first + linesPerPage;  // one past the last item taken
    if (last > count) {
        last = count;
        first = std::max(0, count - linesPerPage);
    }
    std::wstring page;
    if (first > 0) {
        page = L"...\n";
        if (last == count)
            ++first;
        else
            --last;
    }
    const bool more = last < count;
    if (more) --last;
    for (int i = first; i < last; ++i)
        page += ItemText(listBox, i) + L'\n';
    if (more) page += L"...";
    MeasureTip(page);
}

void ListboxExtension::PositionTip(POINT point) {
    point.x += 16;
    RECT tip;
    GetWindowRect(tooltip, &tip);
    const int width = tip.right - tip.left;
    const int height = tip.bottom - tip.top;
    const RECT monitor = MonitorRect(listBox);
    point.y = std::max<int>(std::min<int>(point.y, monitor.bottom - 1 - height), monitor.top);
    point.x = std::max<int>(std::min<int>(point.x, monitor.right - 1 - width), monitor.left);
    SendMessageW(tooltip, TTM_TRACKPOSITION, 0,
                 MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

LRESULT CALLBACK ListboxExtension::WindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    auto* self = ExtensionOf<ListboxExtension>(window);
    switch (message) {
        case WM_RBUTTONDOWN: {
            SetFocus(window);
            SetCapture(window);
            self->scrollMode = false;
            self->BuildTipText();
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(window, &point);
            self->PositionTip(point);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            const LRESULT result =
                CallWindowProcW(nativeListboxProc, window, message, wParam, lParam);
            if (GetCapture() == window && self->scrollMode) self->BuildPage();
            return result;
        }
        case WM_LBUTTONDOWN:
            if (GetCapture() == window) return 0;
            break;
        case WM_RBUTTONUP:
            SendMessageW(self->tooltip, TTM_TRACKACTIVATE, FALSE,
                         reinterpret_cast<LPARAM>(&self->tool));
            ReleaseCapture();
            return 0;
        case WM_TIMER:
            if (wParam != ExtensionTimerId) break;
            if (DeadlinePassed(window, self->deadline) && self->callback) self->callback(window);
            return 0;
        default:
            break;
    }
    return CallWindowProcW(nativeListboxProc, window, message, wParam, lParam);
}

// ---- picture control

namespace {
// The controls' own procedure, taken from the first picture control extended.
WNDPROC nativePictureProc = nullptr;
// Long enough that ordinary repaints reuse the cached picture.
constexpr std::int64_t PictureLifetime100ns = 36'000'000'000;
}  // namespace

PictureControlExtension::PictureControlExtension(HWND control, Callback callback)
    : control(control), callback(std::move(callback)) {
    if (!control) return;
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
    if (!nativePictureProc) nativePictureProc = previous;
}

PictureControlExtension::~PictureControlExtension() {
    if (picture) DeleteObject(picture);
}

void PictureControlExtension::StartTimer(int milliseconds) {
    if (!control || !callback) return;
    StartDeadlineTimer(control, milliseconds, deadline);
}

void PictureControlExtension::Paint() {
    RECT client;
    GetClientRect(control, &client);
    const int width = client.right - client.left + 1;
    const int height = client.bottom - client.top + 1;
    if (picture && (pictureWidth != width || pictureHeight != height)) {
        DeleteObject(picture);
        picture = nullptr;
    }
    PAINTSTRUCT paint;
    HDC windowDc = BeginPaint(control, &paint);
    if (!windowDc) return;
    const bool isNew = picture == nullptr;
    if (isNew) {
        picture = CreateCompatibleBitmap(windowDc, width, height);
        pictureWidth = width;
        pictureHeight = height;
    }
    HDC memory = CreateCompatibleDC(windowDc);
    HGDIOBJ previous = SelectObject(memory, picture);
    const std::int64_t now = Now100ns();
    if (isNew || now > deadline) {
        if (callback) callback(memory, pictureWidth, pictureHeight);
        deadline = now + PictureLifetime100ns;
    }
    BitBlt(windowDc, 0, 0, pictureWidth, pictureHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    EndPaint(control, &paint);
}

LRESULT CALLBACK PictureControlExtension::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam) {
    auto* self = ExtensionOf<PictureControlExtension>(window);
    switch (message) {
        case WM_PAINT:
            self->Paint();
            return 0;
        case WM_TIMER:
            if (wParam != ExtensionTimerId) break;
            // The picture is redrawn at the next paint, which the passed deadline lets through.
            if (DeadlinePassed(window, self->deadline)) InvalidateRect(window, nullptr, FALSE);
            return 0;
        default:
            break;
    }
    return CallWindowProcW(nativePictureProc, window, message, wParam, lParam);
}

// ---- mouse forwarding

bool IsMouseToForward(UINT message) {
    return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
}

void ForwardMouseToParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND parent = GetParent(window);
    if (!parent) return;
    RECT windowRect;
    RECT parentRect;
    GetWindowRect(window, &windowRect);
    GetWindowRect(parent, &parentRect);
    const int x = GET_X_LPARAM(lParam) + windowRect.left - parentRect.left;
    const int y = GET_Y_LPARAM(lParam) + windowRect.top - parentRect.top;
    SendMessageW(parent, message, wParam,
                 MAKELPARAM(static_cast<WORD>(x & 0xFFFF), static_cast<WORD>(y & 0xFFFF)));
}
