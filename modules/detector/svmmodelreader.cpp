// Reader of the support-vector model text file. The file is outside input:
// every count is checked against what the file really holds before anything
// is allocated or indexed, and numbers are parsed in the C locale.
#include "modules/detector/svmclassifier.h"
#include "modules/detector/textscanner.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// What a detector's model may cost. A detector tells faces from the rest: a
// few classes are plenty, and its windows have 361 features at most; these
// bounds leave the shipped models (2 classes, 956 vectors of 283 features)
// room several times over, while refusing models whose dense copy would take
// gigabytes or whose every prediction would take milliseconds.
constexpr int kMaxClasses = 16;
// Checked as soon as total_sv is read, so no array of support vectors is ever sized from a larger
// count.
constexpr int kMaxSupportVectors = 32768;
// The limit on SvmPredictionWork of a parsed model, tested in ReadSvmModel only after every header
// and vector check has passed.
constexpr std::uint64_t kMaxPredictionWork = std::uint64_t(1) << 20;
// A keyword's position in these lists is the number stored in the model parameters, so reordering
// either list changes how every file is read.
constexpr const char* kSvmTypes[] = {"c_svc", "nu_svc", "one_class", "epsilon_svr", "nu_svr"};
constexpr const char* kKernelTypes[] = {"linear", "polynomial", "rbf", "sigmoid"};

// Position of word among names, or -1 when it is none of them; for example "rbf" in kKernelTypes
// gives 2.
template <size_t N>
int IndexOf(const char* const (&names)[N], std::string_view word)
{
    for (size_t i = 0; i < N; ++i)
        if (word == names[i]) return static_cast<int>(i);
    return -1;
}

// Lets a unique_ptr free a partly built model through FreeSvmModel, so every early refusal
// releases whatever arrays were allocated so far.
struct ModelDeleter {
    void operator()(SvmModel* m) const { FreeSvmModel(m); }
};
using ModelPtr = std::unique_ptr<SvmModel, ModelDeleter>;

// Reports why the file is refused and returns false, so a caller can refuse and return in one
// statement.
bool Refuse(const char* path, const char* why)
{
    std::fprintf(stderr, "%s: %s\n", path, why);
    return false;
}

// Reads count numbers into a freshly allocated array that replaces *array.
template <typename T>
bool ReadArray(CTextScanner& in, T*& array, int count, int& sizedFor, int classCount)
{
    // The old array is released first, so a repeated keyword replaces its values, and sizedFor
    // records the class count of this allocation so CheckHeader can catch an nr_class that changed
    // afterwards. At least one zero-initialised element is allocated even for a count of zero.
    delete[] array;
    array = new T[count > 0 ? count : 1]();
    sizedFor = classCount;
    for (int i = 0; i < count; ++i)
        if (!in.Read(array[i])) return false;
    return true;
}

// Parses the model text in three stages over one scanner: the keyword header up to the SV line,
// consistency checks against the rest of the text, then the support vectors. m_model owns the
// model until Read hands it out, so any failure frees it.
class CModelReader {
public:
    CModelReader(const char* path, const std::string& text) : m_path(path), m_in(text) {}
    SvmModel* Read();

private:
    bool ReadHeader();
    bool CheckHeader();
    bool ReadVectors();

    const char* m_path;
    CTextScanner m_in;
    ModelPtr m_model{new SvmModel()};
    bool m_haveClassCount = false;
    bool m_haveSvCount = false;
    int m_rhoFor = -1, m_labelFor = -1, m_countFor = -1;  // class count each array was sized for
};

// Each stage runs only when the one before succeeded; on success the caller owns the model and
// frees it with FreeSvmModel.
SvmModel* CModelReader::Read()
{
    if (!ReadHeader() || !CheckHeader() || !ReadVectors()) return nullptr;
    return m_model.release();
}

// Reads keyword and value pairs until the SV keyword, which ends the header. The end of the text
// before SV, an unknown keyword or a missing value refuses the file.
bool CModelReader::ReadHeader()
{
    SvmModel& m = *m_model;
    for (;;) {
        std::string_view word = m_in.Word();
        if (word.empty()) return Refuse(m_path, "the model file ends before its support vectors");
        // Words longer than 80 characters are refused without being compared to any keyword.
        if (word.size() > 80) {
            std::fputs("unknown text in model file\n", stderr);
            return false;
        }
        // These arrays are sized from nr_class, so they are refused until a valid nr_class has
        // been read.
        const bool needsClassCount = word == "rho" || word == "label" || word == "nr_sv" || word == "SV";
        if (needsClassCount && !m_haveClassCount) return Refuse(m_path, "nr_class must come before rho, label, nr_sv and SV");
        // One rho per pair of classes: 2 classes give 1, 3 classes give 3. Recomputed each pass,
        // so it follows the latest nr_class.
        const int pairs = m.classCount * (m.classCount - 1) / 2;
        bool ok = true;
        if (word == "svm_type") {
            m.param.svmType = IndexOf(kSvmTypes, m_in.Word());
            if (m.param.svmType < 0) {
                std::fputs("unknown svm type.\n", stderr);
                return false;
            }
        } else if (word == "kernel_type") {
            m.param.kernelType = IndexOf(kKernelTypes, m_in.Word());
            if (m.param.kernelType < 0) {
                std::fputs("unknown kernel function.\n", stderr);
                return false;
            }
        } else if (word == "degree") {
            ok = m_in.Read(m.param.degree);
        } else if (word == "gamma") {
            ok = m_in.Read(m.param.gamma);
        } else if (word == "coef0") {
            ok = m_in.Read(m.param.coef0);
        } else if (word == "nr_class") {
            // A count below 1 counts as a missing value, and m_haveClassCount stays false.
            ok = m_in.Read(m.classCount) && m.classCount >= 1;
            if (ok && m.classCount > kMaxClasses) return Refuse(m_path, "more classes than a detector tells apart");
            m_haveClassCount = ok;
        } else if (word == "total_sv") {
            ok = m_in.Read(m.svCount) && m.svCount >= 0;
            if (ok && m.svCount > kMaxSupportVectors) return Refuse(m_path, "more support vectors than a detector needs");
            m_haveSvCount = ok;
        } else if (word == "rho") {
            ok = ReadArray(m_in, m.rho, pairs, m_rhoFor, m.classCount);
        } else if (word == "label") {
            ok = ReadArray(m_in, m.label, m.classCount, m_labelFor, m.classCount);
        } else if (word == "nr_sv") {
            ok = ReadArray(m_in, m.svPerClass, m.classCount, m_countFor, m.classCount);
        } else if (word == "SV") {
            if (!m_haveSvCount) return Refuse(m_path, "total_sv must come before SV");
            // SkipLine drops the rest of the SV line, so ReadVectors starts at the first vector's
            // line.
            if (!m_in.SkipLine()) return Refuse(m_path, "the SV line has no line end");
            return true;
        } else {
            std::fputs("unknown text in model file\n", stderr);
            return false;
        }
        if (!ok) return Refuse(m_path, "bad or missing value after a keyword");
    }
}

// Rejects headers whose arrays disagree with nr_class or total_sv, and files too short to hold
// total_sv vectors, before ReadVectors allocates from those counts.
bool CModelReader::CheckHeader()
{
    const SvmModel& m = *m_model;
    const int n = m.classCount;
    const bool classification = m.param.svmType == C_SVC || m.param.svmType == NU_SVC;
    // Each array must have been sized for the final nr_class; one read before nr_class changed
    // fails here.
    if (n >= 2 && m_rhoFor != n) return Refuse(m_path, "rho is missing or does not match nr_class");
    if (classification) {
        if (m_labelFor != n || m_countFor != n) return Refuse(m_path, "label or nr_sv is missing or does not match nr_class");
        // Summed in long long so large per-class counts cannot overflow; for example nr_sv 500 and
        // 456 need total_sv 956.
        long long sum = 0;
        for (int c = 0; c < n; ++c) {
            if (m.svPerClass[c] < 0) return Refuse(m_path, "negative nr_sv");
            sum += m.svPerClass[c];
        }
        if (sum != m.svCount) return Refuse(m_path, "nr_sv does not add up to total_sv");
    } else if (n < 2) {
        return Refuse(m_path, "a one-class or regression model needs nr_class 2");
    }
    // Every support vector needs its own line and every coefficient at least two bytes.
    const long long lines = m_in.CountRemaining('\n');
    if (m.svCount > lines) return Refuse(m_path, "fewer support-vector lines than total_sv");
    // With 2 classes and 956 vectors, at least 1912 bytes must remain after the SV line.
    if (static_cast<long long>(n - 1) * m.svCount * 2 > static_cast<long long>(m_in.Remaining()))
        return Refuse(m_path, "the file is too short for its coefficients");
    return true;
}

// Allocates the coefficient rows and all nodes in one block, then reads each support-vector line:
// classCount - 1 coefficients, then index:value pairs, closed by an index -1 node.
bool CModelReader::ReadVectors()
{
    SvmModel& m = *m_model;
    const int l = m.svCount;
    const int rows = m.classCount - 1;
    // An upper bound on nodes: one per colon for the pairs and one per line end for each closing
    // node; "0.5 1:0.2 2:0.3\n" needs 3.
    const long long nodeCount = m_in.CountRemaining('\n') + m_in.CountRemaining(':');

    // Zero-initialised so FreeSvmModel can free a model refused halfway; every allocation has at
    // least one element.
    m.coef = new float*[rows > 0 ? rows : 1]();
    for (int r = 0; r < rows; ++r) m.coef[r] = new float[l > 0 ? l : 1]();
    m.sv = new SvmNode*[l > 0 ? l : 1]();
    SvmNode* block = new SvmNode[nodeCount > 0 ? nodeCount : 1];
    m.ownsNodeBlock = 1;
    if (l > 0) m.sv[0] = block;
    else delete[] block;  // nothing points at it; the model frees the block through sv[0]

    long long next = 0;
    for (int i = 0; i < l; ++i) {
        // Vectors lie back to back in the block; sv[i] marks where vector i begins.
        m.sv[i] = block + next;
        // ReadOnLine fails at the line end rather than take a coefficient from the next vector's
        // line.
        for (int r = 0; r < rows; ++r)
            if (!m_in.ReadOnLine(m.coef[r][i])) return Refuse(m_path, "a support vector lacks its coefficients");
        for (;;) {
            const int ch = m_in.NextOnLine();
            if (ch == '\n') break;
            if (ch < 0) return Refuse(m_path, "the last support vector has no line end");
            SvmNode node;
            float value;
            // Values whose fixed-point form would leave the 32-bit range are refused rather than
            // clamped.
            if (!m_in.ReadPair(node.index, value) || !CTextScanner::FitsFixedPoint(value))
                return Refuse(m_path, "bad index:value pair");
            node.value = FixedPoint(value);
            // One slot always stays free for the closing node of the current vector.
            if (next >= nodeCount - 1) return Refuse(m_path, "more nodes than the file holds");
            block[next++] = node;
        }
        // The index -1 node ends this vector's node list.
        block[next++].index = -1;
    }
    return true;
}

}  // namespace

// Reads the file whole, parses it and bounds its prediction work before building the dense copy;
// nullptr on any refusal, with nothing left allocated.
SvmModel* ReadSvmModel(const char* path)
{
    std::string text;
    if (!ReadWholeFile(path, text)) return nullptr;
    // The reader is a temporary; the text it scans lives in text, which outlasts it.
    ModelPtr model(CModelReader(path, text).Read());
    if (!model) return nullptr;
    // Bounded before the dense copy, whose size is the same product.
    if (SvmPredictionWork(model.get()) > kMaxPredictionWork) {
        Refuse(path, "support vectors x features: more work per window than a detector needs");
        return nullptr;
    }
    BuildDenseVectors(model.get());
    return model.release();
}

// Frees every part a reader may have allocated; delete[] skips null arrays, and a null model does
// nothing.
void FreeSvmModel(SvmModel* model)
{
    if (!model) return;
    // The block is freed through sv[0] only when a vector points at it; ReadVectors frees it
    // itself when total_sv is 0.
    if (model->ownsNodeBlock && model->sv && model->svCount > 0) delete[] model->sv[0];
    if (model->coef)
        for (int r = 0; r < model->classCount - 1; ++r) delete[] model->coef[r];
    delete[] model->sv;
    delete[] model->coef;
    delete[] model->rho;
    delete[] model->label;
    delete[] model->svPerClass;
    delete[] model->dense;
    delete model;
}
