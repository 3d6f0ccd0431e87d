#include "frame/icons_and_colors.h"

#include <commctrl.h>
#include <custcont.h>
#include <iColorMan.h>
#include <windows.h>

#include "frame/module_entry.h"

namespace {

constexpr int TextColorId = 1;
constexpr int WindowColorId = 112;
constexpr int ShadowColorId = 116;
constexpr int HighlightColorId = 117;

int Mean(int a, int b) {
    return (a + b + 1) / 2;
}

HBITMAP LoadIconBitmap(int bitmapId) {
    if (bitmapId < 0 || bitmapId > 0xFFFF) return nullptr;
    return LoadBitmapW(ModuleInstanceHandle, MAKEINTRESOURCEW(WORD(bitmapId)));
}

// An image list of one image: the text colour shown through the bitmap's shape.
HIMAGELIST MakeTintedImageList(HBITMAP shape, int width, int height) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP filled = CreateBitmap(width, height, 1, 24, nullptr);
    HGDIOBJ previous = SelectObject(dc, filled);
    HBRUSH brush = CreateSolidBrush(GetTextColor());
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, previous);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 0);
    if (list) ImageList_Add(list, filled, shape);
    DeleteObject(filled);
    return list;
}

}  // namespace

COLORREF GetWindowColor() {
    return GetColorManager()->GetColor(WindowColorId);
}

COLORREF GetTextColor() {
    return GetColorManager()->GetColor(TextColorId);
}

COLORREF GetSeparatorColor() {
    const COLORREF a = GetColorManager()->GetColor(ShadowColorId);
    const COLORREF b = GetColorManager()->GetColor(HighlightColorId);
    return RGB(Mean(GetRValue(a), GetRValue(b)), Mean(GetGValue(a), GetGValue(b)),
               Mean(GetBValue(a), GetBValue(b)));
}

void SetButtonIcons(ButtonIcons& icons, int bitmapId, HWND dialog, int controlId) {
    HBITMAP shape = LoadIconBitmap(bitmapId);
    if (!shape) return;
    BITMAP info;
    GetObjectW(shape, sizeof(info), &info);
    HIMAGELIST list = MakeTintedImageList(shape, info.bmWidth, info.bmHeight);
    DeleteObject(shape);
    if (!list) return;
    icons.width = info.bmWidth;
    icons.height = info.bmHeight;
    icons.imageList = list;
    if (ICustButton* button = GetICustButton(GetDlgItem(dialog, controlId))) {
        button->SetImage(list, 0, 0, 0, 0, icons.width, icons.height);
        ReleaseICustButton(button);
    }
}

void ReleaseButtonIcons(ButtonIcons& icons) {
    if (icons.imageList) ImageList_Destroy(icons.imageList);
    icons.imageList = nullptr;
}
