#pragma once

// The module's front: loading and saving pictures, their file names and the memory a load may take.

#include "imageio/budget.h"
#include "imageio/filenames.h"
#include "imageio/load.h"
#include "imageio/qtdecode.h"
#include "imageio/readback.h"
#include "imageio/save.h"
#include "imaging/picture.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
