#pragma once

#include <array>
#include <string_view>

enum class ItemKind { CheckBox, SpinEdit };

/** One control that takes part in the password. */
struct PasswordItem
{
    const char* name; ///< control name, also its state key
    int page;         ///< diary page index 0..5
    ItemKind kind;
    const char* caption; ///< check-box caption; empty for spin edits
    int tabPosition;     ///< place in its page's tab order; bit of the page checksum
};

constexpr int kPasswordItemCount = 112;
constexpr int kDiaryPageCount = 6;
/** Index of the Settings page in the password notebook; it holds no items and no checksum. */
constexpr int kSettingsPageIndex = 6;

extern const std::array<PasswordItem, kPasswordItemCount> kPasswordItems;
/** Object names and captions of the six diary pages. */
extern const std::array<const char*, kDiaryPageCount> kDiaryPageNames;
extern const std::array<const char*, kDiaryPageCount> kDiaryPageCaptions;

/** Index of the item with this exact name, or -1. */
int FindPasswordItem(std::string_view name);
