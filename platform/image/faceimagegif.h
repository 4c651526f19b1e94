// GIF writer with the settings of an animation: loop count and comment.
//
// Reading: a GIF's frames are numbered from 0; GetFrame() chooses which one a
// load shows, composed as a viewer shows it at that moment (earlier frames
// and their disposal). A frame starts at an image that carries a graphic
// control block (or at the first image); images without one belong to the
// frame before them. This is how true-colour GIFs are stored: tiles of up to
// 256 colours each, written here for pictures above 8 bits.
#pragma once

#include <string>

#include "platform/image/faceimage.h"

class CFaceImageGIF : public CFaceImage {
public:
    using CFaceImage::Encode;

    // Times an animation plays; 0 = forever (the default).
    int GetLoops() const { return m_loops; }
    void SetLoops(int loops) { m_loops = loops > 0 ? loops : 0; }
    const char* GetComment() const { return m_comment.c_str(); }
    void SetComment(const char* comment) { m_comment = comment ? comment : ""; }

    // Writes the frames as an animation: each frame's delay, transparent
    // index and disposal method (this object's disposal method where a frame
    // has none), plus the loop count and comment.
    bool Encode(CImageFile* file, CFaceImage** frames, int count);

private:
    int m_loops = 0;
    std::string m_comment;
};
