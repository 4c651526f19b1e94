// The face detector: skin candidates, a multi-scale search of each candidate
// with 19 x 19 windows, two support-vector classifiers with an optional PCA
// projection between them, and the merged list of faces.
#pragma once

#include "platform/base/cstring.h"
#include "modules/common/matrix/eigensolver.h"
#include "platform/image/faceimage.h"
#include "platform/base/geometry.h"
#include "modules/detector/svmclassifier.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct DetectParameter {
    CString firstModelPath;
    CString secondModelPath;
    CString pcaPath;
    bool useMask = true;
    bool usePca = false;
};

// The default model files under data/ of the program directory.
DetectParameter DefaultDetectParameter();

class CSvmFaceDetector {
public:
    // How the detector tells the user about unusable parameters or files.
    using MessageSink = std::function<void(const CString& text)>;
    // Sees every window the first layer accepts: its features (before any
    // projection), whether the second layer accepted it, its score and its
    // rectangle in the picture. The model trainer mines windows with it.
    using WindowObserver =
        std::function<void(const float* features, int count, bool accepted, float score, const CRect& rect)>;

    CSvmFaceDetector();
    virtual ~CSvmFaceDetector();
    // A copy holds the same settings, picture, faces and message sinks; it
    // reads its own models from the same files at its next detection.
    CSvmFaceDetector(const CSvmFaceDetector& other);
    CSvmFaceDetector& operator=(const CSvmFaceDetector&) = delete;

    void SetImage(CFaceImage image);
    void Detect();
    void LoadModels(DetectParameter p);
    // Runs the parameter dialog (the module's user interface provides it).
    void ParaSet();
    // Takes values accepted in the dialog when they are usable; true when taken.
    bool AcceptParameters(const DetectParameter& p);
    void SetReload() { m_modelsLoaded = false; }
    int ScanScale(const CFaceImage& grey, float scale, int offsetX, int offsetY, const CFaceImage& mask);
    static bool RectOverlap(CRect a, CRect b, float* coverA, float* coverB);

    const std::vector<CRect>& Faces() const { return m_faces; }
    const std::vector<float>& Scores() const { return m_scores; }
    const DetectParameter& Parameters() const { return m_param; }
    // The last detection ran out of its work allowance and stopped early.
    bool StoppedEarly() const { return m_stoppedEarly; }
    bool ModelsLoaded() const { return m_modelsLoaded; }
    void SetMessageSink(MessageSink sink) { m_message = std::move(sink); }
    void SetWindowObserver(WindowObserver observer) { m_observer = std::move(observer); }

private:
    void ReleaseProjection();
    bool Ready();
    void SearchCandidates(const std::vector<CRect>& boxes, CFaceImage& mask);
    void Merge(const CRect& face, float score, int x, int y, std::vector<std::uint8_t>& marks, int width, int height, int& appended);
    bool Spend(std::uint64_t work);

    CFaceImage m_image;
    std::unique_ptr<CSvmClassifier> m_layer1;
    std::unique_ptr<CSvmClassifier> m_layer2;
    bool m_useMask = true;
    bool m_usePca = false;
    EigenResult m_projection{};
    bool m_modelsLoaded = false;
    std::vector<CRect> m_faces;
    std::vector<float> m_scores;
    DetectParameter m_param;
    MessageSink m_message;
    WindowObserver m_observer;
    // Products a detection may still spend (set from the picture's size), and
    // what one window costs each layer.
    std::uint64_t m_workLeft = UINT64_MAX;
    std::uint64_t m_layerWork[2] = {};
    bool m_stoppedEarly = false;
};
