#include "app/cipherpage.h"

#include "app/dialogs.h"
#include "app/diarypage.h"
#include "app/windowtext.h"
#include "crypto/VCblockciphers.h"
#include "crypto/generalrandom.h"
#include "crypto/message.h"
#include "ui_VelbrantMainForm.h"

#include <QPlainTextEdit>
#include <QRadioButton>

CipherPage::CipherPage(Ui::TVelbrantMainForm& ui, QWidget& window, DiaryPage& diary)
    : ui(ui), m_window(window), m_diary(diary), m_rijndael(std::make_unique<TVC_rijndael>()),
      m_twofish(std::make_unique<TVC_twofish>()), m_serpent(std::make_unique<TVC_serpent>())
{
    for (TVC_blockcipher* cipher :
         {static_cast<TVC_blockcipher*>(m_rijndael.get()), static_cast<TVC_blockcipher*>(m_twofish.get()),
          static_cast<TVC_blockcipher*>(m_serpent.get())})
        cipher->SetCipherMode(cmCFBblock);
}

TVC_blockcipher128& CipherPage::SelectedCipher()
{
    if (ui.ChooseRijndael->isChecked())
        return *m_rijndael;
    if (ui.ChooseTwoFish->isChecked())
        return *m_twofish;
    return *m_serpent;
}

void CipherPage::EncryptButtonClick()
{
    m_diary.CalculatePassword();
    const QByteArray plain = MemoText(ui.OpenText).toUtf8();
    const EncryptOutcome outcome = EncryptMessage(
        SelectedCipher(), m_diary.PasswordDigest(),
        std::string_view(plain.constData(), static_cast<std::size_t>(plain.size())), GeneralRandomSource());
    if (!outcome.ok) {
        ShowMessage(&m_window, FromUtf8(outcome.message));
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
    if (!outcome.ok) {
        ShowMessage(&m_window, FromUtf8(outcome.message));
        return;
    }
    ReplaceMemoText(ui.OpenText, FromUtf8(outcome.plain));
    ShowMessage(&m_window, FromUtf8(outcome.message));
    ui.MainNotebook->setCurrentWidget(ui.OpenTextSheet);
}
