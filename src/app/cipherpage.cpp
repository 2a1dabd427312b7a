/*
 * Enciphers the open text into the encrypted memo and deciphers it back, keyed by the digest the
 * diary page supplies. Both handlers take the same path: work out the password, read the memo as
 * UTF-8, run the message function with the chosen cipher, then either show the refusal or replace
 * the other memo. The cipher objects are made once in the constructor and reused by every command.
 */
#include "app/cipherpage.h"

#include "app/corewords.h"
#include "app/dialogs.h"
#include "app/diarypage.h"
#include "app/windowtext.h"
#include "crypto/VCblockciphers.h"
#include "crypto/ciphertable.h"
#include "crypto/generalrandom.h"
#include "crypto/message.h"
#include "ui_VelbrantMainForm.h"

#include <QPlainTextEdit>
#include <QRadioButton>

#include <iterator>

CipherPage::CipherPage(Ui::TVelbrantMainForm& ui, QWidget& window, DiaryPage& diary)
    : ui(ui), m_window(window), m_diary(diary), m_rijndael(std::make_unique<TVC_rijndael>())
{
    m_rijndael->SetCipherMode(cmCFBblock);
    for (const CipherEntry& entry : Ciphers()) {
        m_ciphers.push_back(entry.make());
        m_ciphers.back()->SetCipherMode(cmCFBblock);
    }
}

TVC_blockcipher128& CipherPage::SelectedCipher()
{
    // The buttons stand in the table's order.
    const QRadioButton* const buttons[] = {ui.ChooseRijndael, ui.ChooseTwoFish, ui.ChooseSerpent};
    for (std::size_t i = 0; i < m_ciphers.size() && i < std::size(buttons); ++i) {
        if (buttons[i]->isChecked())
            return *m_ciphers[i];
    }
    // Reached when no listed button is checked: the last cipher then serves, so the table must not
    // be empty.
    return *m_ciphers.back();
}

void CipherPage::EncryptButtonClick()
{
    // Has to run before PasswordDigest is read below.
    m_diary.CalculatePassword();
    // A named local, because the string_view below points into its bytes.
    const QByteArray plain = MemoText(ui.OpenText).toUtf8();
    const EncryptOutcome outcome = EncryptMessage(
        SelectedCipher(), m_diary.PasswordDigest(),
        std::string_view(plain.constData(), static_cast<std::size_t>(plain.size())), GeneralRandomSource());
    if (!outcome.ok) {
        ShowMessage(&m_window, CoreWords::cipherRefusal(outcome.refusal));
        return;
    }
    ReplaceMemoText(ui.EncryptedText, FromUtf8(outcome.printable));
}

void CipherPage::DecryptButtonClick()
{
    m_diary.CalculatePassword();
    const QByteArray printable = MemoText(ui.EncryptedText).toUtf8();
    const DecryptOutcome outcome =
        DecryptMessage(SelectedCipher(), m_diary.PasswordDigest(),
                       std::string_view(printable.constData(), static_cast<std::size_t>(printable.size())));
    // A refusal returns before ReplaceMemoText, so the open text stays as it was.
    if (!outcome.ok) {
        ShowMessage(&m_window, CoreWords::cipherRefusal(outcome.refusal));
        return;
    }
    ReplaceMemoText(ui.OpenText, FromUtf8(outcome.plain));
    ShowMessage(&m_window, CoreWords::decrypted(outcome.plain.size()));
    ui.MainNotebook->setCurrentWidget(ui.OpenTextSheet);
}
