#pragma once

#include <QString>

#include <vector>

// The captions of the diary table, in the user's language. The table stays English: only names and values ever
// reach the password and the state text.
inline constexpr const char kDiaryCaptionContext[] = "DiaryCaptions";

QString DiaryCaption(const char* english);
// The tab of diary page 0-5 in the user's language, with its Alt letter.
QString DiaryPageTab(int page);

// The English captions as lupdate sees them: the check boxes' and the six diary pages' (with their Alt letters).
const std::vector<const char*>& TranslatableItemCaptions();
const std::vector<const char*>& TranslatablePageCaptions();
