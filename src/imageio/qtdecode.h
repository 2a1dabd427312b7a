#pragma once

#include "imaging/picture.h"

#include <QImage>

// Call once at start, before the first load: raises Qt's reader allocation limit to ImageAllocationLimitMB and
// keeps the readers' own warnings about damaged files off standard error, where the one message of the load
// says what matters. Setting the environment variable VELBRANT_DEBUG_IMAGEIO keeps those warnings.
void ConfigureImageReaders();

// A display copy: Format_RGB32 with the top byte 0xFF.
QImage ToQImage(const Picture& picture);

// The working form of any QImage; alpha is dropped with the colour values kept. Converted in small bands on the
// calling thread, so it needs no more memory than the result and no thread it might not get.
Picture FromQImage(const QImage& image);
