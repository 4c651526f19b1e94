// Reads every stored sample, in table order, into a snapshot for the module.
#pragma once

#include "app/facedb/recogsamples.h"

// False with the reason when the database cannot be read or a sample is not
// 92 x 112 grey values; samples is then left empty.
bool LoadRecogSamples(CRecogSamples& samples, CString& error);
