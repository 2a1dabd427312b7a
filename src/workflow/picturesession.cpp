/*
 * Swaps pictures in and out and overwrites what the session remembers of the old one: the quiet
 * looks through a wiping callback, the inserted record through its own Wipe before the optional
 * lets it go.
 */
#include "workflow/picturesession.h"

#include "crypto/VCblockciphers.h"

#include <cstddef>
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
    ForgetInsert();
}

Picture PictureSession::Replace(Picture picture)
{
    std::swap(m_picture, picture);
    m_looked.Forget(Wipe);
    // After the swap the parameter holds the old picture.
    return picture;
}

void PictureSession::RecordInsert(InsertedMessage message)
{
    ForgetInsert();
    m_inserted = std::move(message);
}

void PictureSession::ForgetInsert()
{
    if (m_inserted)
        m_inserted->Wipe();
    m_inserted.reset();
}

void PictureSession::SetFile(const QString& name, const QString& path)
{
    m_name = name;
    m_path = path;
}
