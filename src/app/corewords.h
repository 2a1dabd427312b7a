#pragma once

// The window's words for what the cipher, diary, picture and detector modules report, in the user's language.

#include "analysis/detectability.h"
#include "crypto/message.h"
#include "imageio/problem.h"
#include "password/password.h"
#include "password/statefile.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>

class CoreWords
{
    Q_DECLARE_TR_FUNCTIONS(CoreWords)

public:
    static QString cipherRefusal(CipherRefusal refusal);
    static QString decrypted(std::size_t characters);
    static QString notCipherText();

    /** A state file's or the clipboard's refusal, naming its source. */
    static QString stateText(const StateTextResult& refused);
    static QString convertError(const EConvertError& error);

    static QString unjudgeable(Unjudgeable reason);
    static QString verdict(const Detectability& result);
    static QString trainedDetector(double shareOfLargest, TrainedAgainst hiding = TrainedAgainst::HarderToDetect);
    /** The figures in two lines with three decimals and the locale's separator, then the verdict. */
    static QString detectabilitySummary(const Detectability& result);
    /** A figure of the detectors with three decimals, rounded as the tool rounds it. */
    static QString share(double value);

    /** Why a picture could not be loaded, saved or read back, as the reason after its name. */
    static QString pictureProblem(const PictureProblem& problem);
    /** "Cannot load picture "NAME": reason." */
    static QString cannotLoad(const QString& name, const PictureProblem& problem);
    /** "Cannot save picture "NAME": reason." */
    static QString cannotSave(const QString& name, const PictureProblem& problem);
};
