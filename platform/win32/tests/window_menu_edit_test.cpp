// Menus changed by calls: insert, remove and delete, enable and check with
// their previous states, pop-up ids, menu bars, and TrackPopupMenu answered
// by the modal script.
#include "windows.h"

#include <gtest/gtest.h>

namespace {

// Builds small menus by calls and checks each edit by reading back counts, ids and states. The
// first test takes one menu and its pop-up through every step, so each expected position depends
// on the edits before it. The second needs a window, because a choice from a tracked pop-up either
// comes back as the return value or reaches that window as WM_COMMAND. A callback makes the choice
// there in place of a user.
TEST(MenuEdit, InsertRemoveEnableCheck) {
  HMENU menu = CreateMenu();
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 10, "ten"));
  ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "sub"));
  ASSERT_TRUE(AppendMenuA(popup, MF_STRING, 30, "thirty"));
  EXPECT_EQ(OrxGetMenuId(popup), 0u);
  // Until this call the pop-up's id reads 0; the later calls by command with 20 find the pop-up
  // through it.
  ASSERT_TRUE(OrxSetMenuId(popup, 20));
  // Before the item 30 (inside the pop-up) and before the pop-up by its id.
  ASSERT_TRUE(InsertMenuA(menu, 30, MF_BYCOMMAND, 25, "twenty-five"));
  ASSERT_TRUE(InsertMenuA(menu, 20, MF_BYCOMMAND, 15, "fifteen"));
  // Position 99 is past the end, so the item goes last: 10, 15, the pop-up, 40. Item 25 went into
  // the pop-up and does not count here.
  ASSERT_TRUE(InsertMenuA(menu, 99, MF_BYPOSITION, 40, "forty"));
  EXPECT_FALSE(InsertMenuA(menu, 77, MF_BYCOMMAND, 41, "none"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
  ASSERT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 1), 15u);
  EXPECT_EQ(GetSubMenu(menu, 2), popup);
  EXPECT_EQ(GetMenuItemID(menu, 3), 40u);
  EXPECT_EQ(GetMenuItemID(popup, 0), 25u);

  // The search by command reaches into the pop-up, and the result is the state before the call. An
  // id found nowhere, such as 31, gives -1.
  EXPECT_EQ(EnableMenuItem(menu, 30, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(menu, 30, MF_BYCOMMAND | MF_ENABLED), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, 31, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));
  EXPECT_EQ(CheckMenuItem(menu, 0, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(menu, 10, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));

  // RemoveMenu keeps the pop-up, DeleteMenu destroys it.
  ASSERT_TRUE(RemoveMenu(menu, 20, MF_BYCOMMAND));
  // Items 25 and 30 are still there, so the same handle can be appended again, and its id 20 still
  // finds it.
  EXPECT_EQ(GetMenuItemCount(popup), 2);
  ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "sub"));
  ASSERT_TRUE(DeleteMenu(menu, 20, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(popup), -1);
  EXPECT_FALSE(DeleteMenu(menu, 20, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  DestroyMenu(menu);
}

LRESULT CALLBACK plain(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

int CALLBACK choose_thirty(const ORX_MODAL_INFO *info, void *) {
  // The script sees one line for each item: the id, a tab, the label.
  EXPECT_STREQ(info->text, "30\tthirty\n");
  return 30;
}

TEST(MenuEdit, BarsAndTrackedPopUps) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain;
  wc.lpszClassName = "OrxMenuEditTest";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window = CreateWindowExA(0, "OrxMenuEditTest", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  HMENU bar = CreateMenu();
  EXPECT_EQ(GetMenu(window), nullptr);
  ASSERT_TRUE(SetMenu(window, bar));
  EXPECT_EQ(GetMenu(window), bar);
  ASSERT_TRUE(SetMenu(window, nullptr));
  EXPECT_EQ(GetMenu(window), nullptr);

  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 30, "thirty");
  OrxSetModalScript(choose_thirty, nullptr);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, window, nullptr), 30);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  // Without TPM_RETURNCMD the result is only TRUE, and the id 30 arrives in the low word of a
  // WM_COMMAND.
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 0, 0, 0, window, nullptr));
  ASSERT_TRUE(PeekMessageA(&m, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, 30u);
  OrxSetModalScript(nullptr, nullptr);
  EXPECT_FALSE(TrackPopupMenu(popup, 0, 0, 0, 0, nullptr, nullptr));
  // Neither menu is attached to the window by now, so DestroyWindow would not free them.
  DestroyMenu(popup);
  DestroyMenu(bar);
  DestroyWindow(window);
}

} // namespace
