// The browse page faceDB.html: a thumbnail of every stored sample, five to a
// row, in table order. UTF-8 with its charset declared; file URLs are
// percent-encoded and every text is HTML-escaped.
#pragma once

#include "app/facedb/facestore.h"

CString BuildFaceBrowsePage(const std::vector<FacePicRow>& rows);

CString HtmlEscape(const CString& text);
// "file://" and the absolute path, every byte but unreserved ones and "/" as %XX.
CString FileUrl(const CString& path);
