#include "app/picturesession.h"

#include "crypto/VCblockciphers.h"

#include <utility>

namespace {

void Wipe(void* data, std::size_t size)
{
    SecureWipe(data, size);
}

} // namespace

PictureSession::~PictureSession()
{
    m_looked.Forget(Wipe);
}

Picture PictureSession::Replace(Picture picture)
{
    std::swap(m_picture, picture);
    m_looked.Forget(Wipe);
    return picture;
}

void PictureSession::RecordInsert(SteganoMethod method, const KeyMaterial& key, std::string text, int flag)
{
    SecureWipe(m_inserted.key.data(), m_inserted.key.size());
    m_inserted = InsertedMessage{true, method, key, std::move(text), flag};
}

void PictureSession::ForgetInsert()
{
    SecureWipe(m_inserted.key.data(), m_inserted.key.size());
    m_inserted = InsertedMessage();
}

void PictureSession::SetFile(const QString& name, const QString& path)
{
    m_name = name;
    m_path = path;
}
