#pragma once
// Colours of the host's interface, as Windows colour values, for drawing that must match it.

#include <commctrl.h>
#include <windows.h>

COLORREF GetWindowColor();
COLORREF GetTextColor();
// Between the host's shadow and highlight colours: per channel (a + b + 1) / 2.
COLORREF GetSeparatorColor();

// A custom button's icon: the image list the button shows and its size.
struct ButtonIcons {
    int width = 0;
    int height = 0;
    HIMAGELIST imageList = nullptr;  // owned; freed by ReleaseButtonIcons
};

// Gives the custom button `controlId` of `dialog` the bitmap resource's shape drawn in the
// host's text colour, for all four button states. A missing bitmap leaves the button
// without an icon and the record unchanged.
void SetButtonIcons(ButtonIcons& icons, int bitmapId, HWND dialog, int controlId);
void ReleaseButtonIcons(ButtonIcons& icons);
