// Window and control styles the resource script names (the resource
// compiler sees no system header).
#pragma once

#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define SS_NOPREFIX 0x00000080L
#define BS_AUTOCHECKBOX 0x00000003L
#define VK_CONTROL 0x11
