#pragma once

#include "crypto/VCblockciphers.h"
#include "crypto/VCrijndael.h"

#include <memory>
#include <vector>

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
    // The About text is enciphered with it: a Rijndael of its own, whatever the table holds.
    TVC_rijndael& Rijndael() { return *m_rijndael; }

private:
    TVC_blockcipher128& SelectedCipher();

    Ui::TVelbrantMainForm& ui;
    QWidget& m_window;
    DiaryPage& m_diary;
    std::unique_ptr<TVC_rijndael> m_rijndael;
    std::vector<std::unique_ptr<TVC_blockcipher128>> m_ciphers; // Ciphers(), in its order
};
