// The text tool's settings as the kit's text record for a stamp.
#pragma once

#include "app/textsettings.h"
#include "platform/image/faceimage.h"

void ToKitTextInfo(const TextToolSettings& settings, CFaceImage::tagTextInfo& info);
