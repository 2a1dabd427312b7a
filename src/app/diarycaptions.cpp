#include "app/diarycaptions.h"

#include <QCoreApplication>

namespace {

// lupdate reads the captions here; the window takes them from the diary table, and a test holds the two equal.
const std::vector<const char*> kCaptions = {
    QT_TRANSLATE_NOOP("DiaryCaptions", "I feel fine"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "I feel terrific"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "sleepy"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "tired"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "Jogging"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "ride a bike"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "gym"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "swimming pool"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "yoga"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "couldn't sleep"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "headache"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "sick"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "sore throat"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "just cold"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "cough"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "running nose"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "Dizziness"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "hungry"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "sunshine"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "windy"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "clouds"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "nice breeze"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "gusts of wind"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "rain"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "downpour"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "cold"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "freezing"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "warm"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "Hot"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "Fahrenheit"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "snow"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "hail"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "heavy clouds"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "stormy clouds"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "storm"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "rainbow"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "tranquility"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "have seen a velbrant"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "rabbit"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "rat"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "fox"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "dog"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "other people"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "fallen tree"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "puddles"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "mud"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "stream"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "river"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "lake"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "creek"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "fishing"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "watching birds"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "hunting"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "deer"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "small game"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "use calendar"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "tomorrow"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "yesterday"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "birthday"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "anniversary"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "holiday"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "time off"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "mother"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "father"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "sister"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "brother"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "uncle"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "aunt"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "cousin"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "friend"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "seeds"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "seedlings"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "pruning scissors"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "slugs"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "raised beds"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "planters"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "bucket"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "apples"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "blackberry"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "raspberry"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "strawberry"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "tomatoes"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "potatoes"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "flowers"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "shed"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "soil"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "compost"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "polytunnel"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "greenhouse"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "tools"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "earthquake"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "volcano"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "tsunami"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "tornado"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "accident"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "bus"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "lorry"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "fire"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "explosion"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "riots"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "protests"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "demonstration"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "collision"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "car"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "hurricane"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "scandal"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "corruption"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "gossip"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "hero"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "charity"),
};

// The diary pages' tabs, each with its Alt letter; without the "&" they are the table's page captions.
const std::vector<const char*> kPageCaptions = {
    QT_TRANSLATE_NOOP("DiaryCaptions", "&Well being"),  QT_TRANSLATE_NOOP("DiaryCaptions", "Weathe&r"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "Park/&Forest"), QT_TRANSLATE_NOOP("DiaryCaptions", "&Calendar"),
    QT_TRANSLATE_NOOP("DiaryCaptions", "&Garden"),      QT_TRANSLATE_NOOP("DiaryCaptions", "N&ews"),
};

} // namespace

const std::vector<const char*>& TranslatableItemCaptions()
{
    return kCaptions;
}

const std::vector<const char*>& TranslatablePageCaptions()
{
    return kPageCaptions;
}

QString DiaryCaption(const char* english)
{
    return QCoreApplication::translate(kDiaryCaptionContext, english);
}

QString DiaryPageTab(int page)
{
    return QCoreApplication::translate(kDiaryCaptionContext, kPageCaptions.at(static_cast<std::size_t>(page)));
}
