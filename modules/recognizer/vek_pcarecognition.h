// The (kernel) PCA face recognizer: keeps the equalised training samples, trains
// a model on their centred kernel matrix and ranks the samples by distance to a
// probe face in the model's projection space.
#pragma once

#include <vector>

#include "modules/common/matrix/eigensolver.h"
#include "modules/interface/moduleinterface.h"
#include "modules/recognizer/pcaparameter.h"

class MODULE_EXPORT CVEK_PCARecognition {
public:
    CVEK_PCARecognition();
    CVEK_PCARecognition(const CVEK_PCARecognition& other);
    CVEK_PCARecognition& operator=(const CVEK_PCARecognition& other);
    virtual ~CVEK_PCARecognition();

    // Copies count samples of rows x cols ints (0..255, bottom picture row
    // first) and equalises them; replaces samples and model.
    void SetSample(int** samples, int count, int rows, int cols);
    // Stores para, fixes the number of pairs to compute (clamped to 1..N) and
    // allocates the projection matrix.
    void SetPCAPara(PCAParameter para);
    // Builds a new model of the leading pairs whose eigenvalue stands above
    // rounding (at least one); does nothing without samples, and leaves the
    // recognizer untrained when the kernel type is unknown or memory runs out.
    void Train();
    void ResetTrain();
    // Replaces every value of columns first..last (clamped to the matrix) by
    // the share of the column's values with a strictly lower grey level.
    void HistEq(MatrixSpace::matrix*& m, int first, int last);
    // Appends the samples nearer to the probe than the threshold, nearest first.
    // Needs a trained model; a probe of the wrong size is refused with a message.
    void Recognition(int** image, int rows, int cols, std::vector<foundFace>& out);
    // Runs the parameter dialog; OK stores the settings and untrains the model.
    void ParaSet();

    MatrixSpace::matrix* m_samples = nullptr;  // size x (N + 1); column N is the probe
    bool m_bSamplesSet = false;
    int m_nSamples = 0;
    int m_nComponents = 0;
    int m_nSize = 0;
    PCAParameter m_para;
    EigenResult m_eigen{0, 0, nullptr, nullptr};
    bool m_bTrained = false;
    MatrixSpace::matrix* m_Kc = nullptr;           // N x N, centred
    MatrixSpace::matrix* m_K = nullptr;            // N x N, uncentred
    MatrixSpace::matrix* m_projections = nullptr;  // components x (N + 1)

private:
    // Scales every kept vector (column of m) to unit length.
    void IdentityMatrix(MatrixSpace::matrix* m);
    void ReleaseSamples();
    bool BuildModel();
    bool ProjectProbe();
    float Projection(float product, int component) const;

    // The training samples again, interleaved four at a time so that the kernel
    // loops read several samples with one vector load (see kernelblock.h).
    std::vector<float> m_packed;
    // Centring terms of the training kernel matrix: its row sums scaled by -1/N
    // and their sum scaled again, which every probe's kernel vector needs too.
    std::vector<float> m_rowTerms;
    float m_centreTerm = 0;
    // Eigenvalues of this magnitude or less are rounding: training keeps only
    // the pairs above it, and a pair at or below it projects to 0.
    float m_eigenFloor = 0;
};

// Orders matches by ascending distance with exchanges of strictly greater
// pairs, p before q: equal distances are never exchanged with each other.
void SortFoundFaces(std::vector<foundFace>& out);
