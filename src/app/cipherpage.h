#pragma once

#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"

#include <memory>

class DiaryPage;
class QWidget;

namespace Ui {
class TVelbrantMainForm;
}

// The Encryption page: the open text enciphered into the encrypted text and back, under the diary's password with
// the chosen cipher.
class CipherPage
{
public:
    CipherPage(Ui::TVelbrantMainForm& ui, QWidget& window, DiaryPage& diary);

    void EncryptButtonClick();
    void DecryptButtonClick();
    // The About text is enciphered with it.
    TVC_rijndael& Rijndael() { return *m_rijndael; }

private:
    TVC_blockcipher128& SelectedCipher();

    Ui::TVelbrantMainForm& ui;
    QWidget& m_window;
    DiaryPage& m_diary;
    std::unique_ptr<TVC_rijndael> m_rijndael;
    std::unique_ptr<TVC_twofish> m_twofish;
    std::unique_ptr<TVC_serpent> m_serpent;
};
