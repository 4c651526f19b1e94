// Training windows and the detector runs the trainer needs: CBCL pictures
// resampled to 19 x 19 with the imaging kit exactly as the detector resamples,
// windows mined from scenes with the detector's own pipeline, and the
// detector's results on annotated photos.
#pragma once

#include "tools/detector-trainer/svmtrainer.h"

#include <string>
#include <vector>

// Features of the quantised form the module sees (multiples of 1e-4).
void QuantiseFeatures(float* features, int count);

// Grey 19 x 19 window of a picture file (top row first); false when unreadable.
bool LoadWindow(const std::string& path, std::vector<float>& grey);
void MirrorWindow(std::vector<float>& grey);

struct ModelPaths;
// The best-scoring window the models accept anywhere in the picture.
bool LocateFace(const std::string& path, const ModelPaths& models, int& cx, int& cy, int& side);
// A square of the picture (grey) around (cx, cy), resampled to 19 x 19;
// false when the square does not lie inside the picture.
bool CropWindow(const std::string& path, double cx, double cy, double side, std::vector<float>& grey);
void WindowToFeatures(const std::vector<float>& grey, std::vector<float>& features);

struct ModelPaths {
    std::string first, second, pca;
    bool usePca = false;
};

struct MinedWindows {
    std::vector<float> layer1;    // accepted by layer 1 (features, dim per window)
    std::vector<float> accepted;  // accepted by both layers: false detections
};

// Runs the full detector (skin stage included) on every picture and, when
// wholePicture is set, also scans each whole grey picture over a pyramid of
// scales; every window layer 1 accepts is a negative.
MinedWindows MineScenes(const std::vector<std::string>& pictures, const ModelPaths& models, bool wholePicture,
                        int threads, size_t capPerPicture);

struct Box {
    int left, top, right, bottom;
};
struct Annotated {
    std::string path;
    std::vector<Box> faces;
};
// ground truth lines "file left top right bottom"; offset is subtracted (1 for 1-based files).
std::vector<Annotated> ReadGroundTruth(const std::string& dir, const std::string& file, int offset);

struct Score {
    int faces = 0, found = 0, falseDetections = 0, pictures = 0;
    int framed = 0, falseFramed = 0;  // by the framing rule of EvaluatePhotos
    long long windows = 0, windowsAccepted = 0;
    double seconds = 0;
};
// Pictures without annotated faces.
std::vector<Annotated> AsScenes(const std::vector<std::string>& pictures);

// Detections count as found at IoU >= 0.4, each face and detection used once;
// they count as framed when their centre lies in the face's box and their
// width is 0.3 to 1.5 of the box's.
Score EvaluatePhotos(const std::vector<Annotated>& set, const ModelPaths& models, int threads);
// The window classifier alone: every grey picture as one region over a pyramid of scales.
Score EvaluateWindows(const std::vector<Annotated>& set, const ModelPaths& models, int threads);
// Every detection on pictures without faces is false.
Score EvaluateScenes(const std::vector<std::string>& pictures, const ModelPaths& models, int threads);
// How many faces any classifier could find at IoU >= 0.4: the best overlap
// among all windows the detector's search examines (without its narrowing).
Score ReachableFaces(const std::vector<Annotated>& set, int threads);
