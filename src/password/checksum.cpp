#include "password/password.h"

int32_t PageChecksum(int page, const DiaryValues& diary)
{
    int32_t sum = 0;
    for (std::size_t i = 0; i < kPasswordItems.size(); ++i) {
        const PasswordItem& item = kPasswordItems[i];
        if (item.page == page && item.kind == ItemKind::CheckBox && diary.ticked[i])
            sum += int32_t{1} << item.tabPosition;
    }
    return sum;
}
