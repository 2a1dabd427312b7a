#include "app/about.h"
#include "app/aboutdata.h"
#include "crypto/VCsha512.h"

#include <QFile>
#include <QTest>

#include <string>

namespace {
// Enciphers plain text the way the About data is made, with the given filler after the terminator.
std::string encipherAbout(std::string plain, char filler)
{
    if (plain.size() % 16 != 0) {
        plain.push_back('\0');
        while (plain.size() % 16 != 0)
            plain.push_back(filler);
    }
    const Digest key = CalculateDigest("meadows");
    TVC_rijndael cipher;
    cipher.SetupKey(key.data(), 64);
    std::string data(plain.size(), '\0');
    for (std::size_t off = 0; off < plain.size(); off += 16)
        cipher.EncryptBlock(plain.data() + off, data.data() + off);
    return data;
}

std::string decipher(const std::string& data)
{
    TVC_rijndael cipher;
    return DecipherAboutData(cipher, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}
} // namespace

class AboutTest : public QObject
{
    Q_OBJECT

private slots:
    void builtInTextIsTheAboutFileInFull()
    {
        QFile file(QStringLiteral(VELBRANT_TEST_DATA "/../../data/about.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray expected = file.readAll();
        QCOMPARE(kAboutDataSize % 16, std::size_t{0});
        QVERIFY(kAboutDataSize >= static_cast<std::size_t>(expected.size()));

        TVC_rijndael cipher;
        const std::string text = BuiltInAboutText(cipher);
        QCOMPARE(QByteArray::fromStdString(text), expected);
        // The cipher stays keyed with the About key until a command keys it anew.
        QVERIFY(cipher.KeyReady());
    }

    void deciphering_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<char>("filler");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("filler after the terminator is hidden")
            << QByteArray("Short text") << 'x' << QByteArray("Short text");
        QTest::newRow("text filling its last block is shown whole")
            << QByteArray("0123456789abcdef0123456789ABCDEF") << 'x' << QByteArray("0123456789abcdef0123456789ABCDEF");
        QTest::newRow("line breaks of every kind are kept")
            << QByteArray("one\rtwo\nthree\r\nfour") << '?' << QByteArray("one\rtwo\nthree\r\nfour");
        QTest::newRow("a forbidden control byte gives nothing") << QByteArray("bad\x07text") << 'x' << QByteArray();
    }

    void deciphering()
    {
        QFETCH(QByteArray, plain);
        QFETCH(char, filler);
        QFETCH(QByteArray, shown);
        const std::string data = encipherAbout(plain.toStdString(), filler);
        QCOMPARE(QByteArray::fromStdString(decipher(data)), shown);
    }
};

QTEST_GUILESS_MAIN(AboutTest)
#include "about_test.moc"
