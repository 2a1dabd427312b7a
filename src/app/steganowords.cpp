#include "app/steganowords.h"

#include "stegano/percentage.h"

#include <QLocale>

QString SteganoWords::methodName(SteganoMethod method)
{
    switch (method) {
    case SteganoMethod::Naive:
        return tr("Naive");
    case SteganoMethod::RandomX:
        return tr("Random X");
    case SteganoMethod::Adaptive:
        break;
    }
    return tr("Adaptive");
}

QString SteganoWords::percentage(const CarrierShare& share)
{
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80)
        return QString::fromStdString(PercentageText(share.Percentage(), static_cast<char>(point.at(0).unicode())));
    // A separator of several bytes in UTF-8 goes in after the rule has placed it.
    return QString::fromStdString(PercentageText(share.Percentage(), '.')).replace(QLatin1Char('.'), point);
}

QString SteganoWords::insertRefusal(const InsertRefusal& refusal)
{
    switch (refusal.kind) {
    case InsertRefusal::Kind::None:
        return {};
    case InsertRefusal::Kind::NoPicture:
        return tr("Please load an image first.");
    case InsertRefusal::Kind::EmptyMessage:
        return tr("Message is empty. There is nothing to insert into an image.");
    case InsertRefusal::Kind::NotCarried:
        return tr("This image cannot carry the message with %1. Try another image, another message or another method.")
            .arg(methodName(refusal.method));
    case InsertRefusal::Kind::TooBig:
        break;
    }
    return tr("Message is too big to fit into an image: %1 bytes, at most %2 with %3.")
        .arg(refusal.bytes)
        .arg(refusal.largest)
        .arg(methodName(refusal.method));
}

QString SteganoWords::inserted(const CarrierShare& share)
{
    return tr("Message has been successfully inserted.\rMessage occupies %1% of an image.").arg(percentage(share));
}

QString SteganoWords::found(int flag, const CarrierShare& share)
{
    if (flag == kPlainTextMessage)
        return tr("Secret message has been found.\rPlaintext message is %1 bytes long.\rMessage occupies %2% of an "
                  "image.")
            .arg(share.bytes)
            .arg(percentage(share));
    if (flag == kEncryptedMessage)
        return tr("Secret message has been found.\rEncrypted message is %1 bytes long.\rMessage occupies %2% of an "
                  "image.")
            .arg(share.bytes)
            .arg(percentage(share));
    return tr("Secret message has been found.\r message is %1 bytes long.\rMessage occupies %2% of an image.")
        .arg(share.bytes)
        .arg(percentage(share));
}

QString SteganoWords::nothingFound(const ExtractOutcome& outcome)
{
    return outcome.noPicture ? tr("Please load an image first.")
                             : tr("Image does not contain any message or a password is required.");
}

QString SteganoWords::aboveRecommendedQuestion(int64_t recommended)
{
    return tr("The message is longer than the %1 bytes recommended for Adaptive in this picture: a trained detector "
              "could find it.\rHide it anyway?")
        .arg(recommended);
}

QString SteganoWords::replaceQuestion(const std::vector<HiddenMessage>& old)
{
    QStringList messages;
    for (const HiddenMessage& message : old)
        messages << tr("%1, %2 bytes").arg(methodName(message.method)).arg(message.bytes);
    return tr("This picture already holds a hidden message (%1). Replace it?").arg(messages.join(QStringLiteral("; ")));
}

QStringList SteganoWords::capacity(const CapacityReport& report)
{
    QStringList lines;
    if (!report.picture) {
        lines << tr("No picture loaded");
    } else {
        lines << tr("Picture: %1 x %2 pixels").arg(report.width).arg(report.height)
              << tr("Naive holds up to %1 bytes, Random X up to %2").arg(report.naive).arg(report.randomX)
              << tr("Adaptive holds up to %1 bytes, recommended up to %2").arg(report.adaptive).arg(report.recommended);
    }
    const bool one = report.n == 1;
    if (!report.fits)
        lines << (one ? tr("Message: %1 byte, too big for %2 (at most %3)")
                      : tr("Message: %1 bytes, too big for %2 (at most %3)"))
                     .arg(report.n)
                     .arg(methodName(report.method))
                     .arg(report.largest);
    else if (report.share.capacity > 0)
        lines << (one ? tr("Message: %1 byte, %2% of %3") : tr("Message: %1 bytes, %2% of %3"))
                     .arg(report.n)
                     .arg(percentage(report.share), methodName(report.method));
    else
        lines << (one ? tr("Message: %1 byte") : tr("Message: %1 bytes")).arg(report.n);
    return lines;
}

QString SteganoWords::readBackProblem(ReadBackProblem problem)
{
    switch (problem) {
    case ReadBackProblem::None:
        return {};
    case ReadBackProblem::NoMessage:
        return tr("no message is found in it");
    case ReadBackProblem::AnotherMessage:
        break;
    }
    return tr("it gives back another message");
}

QString SteganoWords::noImageToClear()
{
    return tr("There is no image to clear\rPlease load an image first.");
}
