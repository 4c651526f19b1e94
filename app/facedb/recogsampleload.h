// Reads every stored sample, in table order, with its person's name and its
// picture, into a snapshot for the module.
#pragma once

#include "app/facedb/recogsamples.h"

// A stored sample's picture file; null when picPath is not a bare file name
// of the picture folder or the file cannot be read.
QImage ReadSamplePicture(const CString& picPath);

// False with the reason when the database cannot be read or a sample is not
// 92 x 112 grey values; samples is then left empty.
bool LoadRecogSamples(CRecogSamples& samples, CString& error);
