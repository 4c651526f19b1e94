// Support-vector classifier core: the model text reader, the kernels on
// fixed-point sparse vectors and the prediction rule. Prediction only.
#pragma once

#include <cstdint>

// One feature of a sparse vector; a vector ends with a node whose index is -1.
struct SvmNode {
    std::int32_t index;
    std::int32_t value;  // the real value in fixed point (FixedPoint)
};

enum { C_SVC, NU_SVC, ONE_CLASS, EPSILON_SVR, NU_SVR };
enum { LINEAR, POLY, RBF, SIGMOID };

struct SvmParameter {
    int svmType = C_SVC;
    int kernelType = LINEAR;
    float degree = 0;
    float gamma = 0;
    float coef0 = 0;
    // Training settings: nothing in the module reads them.
    float cacheSize = 0;
    float eps = 0;
    float C = 0;
    int weightCount = 0;
    int* weightLabels = nullptr;
    float* weights = nullptr;
    float nu = 0;
    float p = 0;
    int shrinking = 0;
};

struct SvmModel {
    SvmParameter param;
    int classCount = 0;
    int svCount = 0;                 // l
    SvmNode** sv = nullptr;          // l pointers into the node block
    float** coef = nullptr;          // classCount - 1 rows of l values
    float* rho = nullptr;            // one per class pair
    int* label = nullptr;            // classCount labels
    int* svPerClass = nullptr;       // classCount counts, classes in file order
    int ownsNodeBlock = 0;
    // The support vectors again as dense rows of denseDim values, when their
    // indexes and values keep every kernel sum exact (see BuildDenseVectors);
    // null otherwise. Same results as the sparse merge, faster.
    double* dense = nullptr;
    int denseDim = 0;
};

// A real value as a node value: trunc(v * 10000 + 0.5) in double precision.
inline std::int32_t FixedPoint(float v)
{
    return static_cast<std::int32_t>(static_cast<double>(v) * 10000.0 + 0.5);
}

SvmModel* ReadSvmModel(const char* path);
// Products one prediction takes at most: each support vector against the
// query over the highest feature index, and its coefficients in the votes.
std::uint64_t SvmPredictionWork(const SvmModel* model);
// Fills SvmModel::dense when every support vector fits its limits.
void BuildDenseVectors(SvmModel* model);
void FreeSvmModel(SvmModel* model);
double SparseDot(const SvmNode* x, const SvmNode* y);
double SvmKernel(const SvmNode* x, const SvmNode* y, const SvmModel* model);
double SvmPredict(const SvmModel* model, const SvmNode* x, float* decision);

class CSvmClassifier {
public:
    CSvmClassifier() = default;
    virtual ~CSvmClassifier();
    CSvmClassifier(const CSvmClassifier&) = delete;
    CSvmClassifier& operator=(const CSvmClassifier&) = delete;

    // Releases the model held, then reads path; null when it cannot be read.
    SvmModel* LoadModel(const char* path);
    void SetParameter(const SvmParameter& param) { m_param = param; }
    // Only on a classifier that holds a model.
    double Predict(const SvmNode* x, float* decision) const { return SvmPredict(m_model, x, decision); }
    const SvmModel* GetModel() const { return m_model; }

private:
    SvmParameter m_param;
    SvmModel* m_model = nullptr;
};
