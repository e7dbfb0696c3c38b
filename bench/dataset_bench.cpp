// Costs of the dataset, each at 1x, 4x and 16x the variables of the full
// Trivex dataset (every value of the applet saved into it, then copies of
// them under other names): the frame's GetParameters, the save
// (WriteProperties) and the load of a stored instance (a new DTM object's
// ReadProperties and Environment up to RUNNING, as a frame opens a saved
// instance in a new process); and that load with 2,000, 4,000, 8,000 and 20,000
// stored values of items the description does not know. Each must grow
// linearly with the dataset.
//
// The targets: the full dataset loads in at most 3.5 ms (the smallest of
// three repetitions), and the load's time per unknown item, beyond the load
// of the full dataset alone, at 20,000 of them is at most twice that at
// 2,000 (UnknownItemsLinearity: the loads with none, 2,000 and 20,000 take
// turns, so that the other work of a shared machine weighs on them alike,
// and each counts by its shortest). Twice leaves room for a dataset ten
// times larger no longer fitting the processor's caches; a cost per item
// that grew with their number (a search per item, a list copied per item)
// would give ten times.
#include "fennick/dataset/clsDataManager.h"
#include "fennick/fdt/FennickClasses.h"
#include "fennick/fdt/clsTkDispatcher.h"
#include "fennick/fdt/global.h"
#include "fennick/services/DataTypes.h"
#include "fennick/services/Deployment.h"
#include "fennick/services/Publics.h"
#include "fennick/services/XMLHelper.h"
#include "platform/applet/AppletHost.h"
#include "platform/applet/AppletTrace.h"
#include "platform/automation/PropertyBag.h"
#include "platform/crosscheck/CrosscheckClasses.h"
#include "platform/frame/ReferenceFrame.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <memory>
#include <string>

namespace {

const QString kTag = QStringLiteral("DTM_1");
const QString kSchemaDir = QStringLiteral(TRIVEX_SCHEMA_DIR);
const QString kHartBus = QStringLiteral("036D1498-387B-11D4-86E1-00E0987270B9");
constexpr int kRepetitions = 3;

const QString kDeviceType = QStringLiteral(
    "<FDT xmlns=\"x-schema:DTMInitSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    "<fdt:DtmDeviceType manufacturerId=\"99\" deviceTypeId=\"137\" classificationId=\"flow\">"
    "<fdt:VersionInformation name=\"Trivex HART\" vendor=\"Korvel Automation\" version=\"22\" date=\"2024-05-15\"/>"
    "<fdt:BusCategories><fdt:BusCategory busCategory=\"036D1498-387B-11D4-86E1-00E0987270B9\"/></fdt:BusCategories>"
    "</fdt:DtmDeviceType></FDT>");

// A project with the Trivex device type registered and one configured
// instance whose applet has saved all its values into the dataset.
class Project {
public:
    Project()
    {
        Publics::SetProgramFolder(QStringLiteral(TRIVEX_BIN_DIR));
        const QString catalogue = m_dir.filePath(QStringLiteral("catalogue"));
        QDir().mkpath(catalogue);
        Deployment::SetCatalogueFolder(catalogue);
        fennick::RegisterClasses();
        // A registration is whole or nothing: the component categories get a
        // store of their own beside the catalogue.
        crosscheck::RegisterClasses(catalogue + QStringLiteral("/ComponentCategories.ini"));
        XMLHelper::LoadSchemaCache(kSchemaDir);
        const QString descriptions = Publics::GetTdxDescriptionDir() + QStringLiteral("COM_HART/_0063/_0_0089/");
        Deployment::DeviceInfo info;
        info.name = QStringLiteral("Trivex HART");
        info.vendor = QStringLiteral("Korvel Automation");
        info.version = QStringLiteral("22");
        info.busCategory = kHartBus;
        info.manufacturerId = QStringLiteral("99");
        info.deviceTypeId = QStringLiteral("137");
        if (!Deployment::RegisterDtm(info, QStringLiteral("flow"), QStringLiteral("2024-05-15"),
                                     descriptions + QStringLiteral("Trivex.tdx"),
                                     descriptions + QStringLiteral("Trivex.fdt"), QString())) {
            m_error = QStringLiteral("the Trivex device type was not registered");
            return;
        }
        NewFrame();
        if (!frame->CreateDtm(kTag) || !frame->InitNewInstance(kTag, kDeviceType)
            || !frame->Configure(kTag, QStringLiteral("maintenance"))) {
            m_error = frame->LastError();
            return;
        }
        int32_t result = -1;
        global::AppletHost()->SaveToDatabase(0, result);
        if (result != 0)
            m_error = QStringLiteral("the applet did not save its values");
    }
    ~Project()
    {
        frame.reset();
        if (auto& host = global::AppletHost()) {
            const std::shared_ptr<applet::AppletHost> destroying = host;
            int32_t result = 0;
            destroying->DestroyApplet(host, result);
        }
        global::FdtFileParser().reset();
        global::LastDataBag().reset();
        XMLHelper::ReleaseSchemaCache();
        Deployment::SetCatalogueFolder(QString());
    }

    void NewFrame()
    {
        frame.reset();
        frame = std::make_unique<frame::ReferenceFrame>(m_dir.filePath(QStringLiteral("project")), kSchemaDir);
    }
    std::shared_ptr<clsTkDispatcher> Dtm() const { return frame->Dtm<clsTkDispatcher>(kTag); }
    const QString& Error() const { return m_error; }

    std::unique_ptr<frame::ReferenceFrame> frame;

private:
    QTemporaryDir m_dir;
    QString m_error;
};

// The dataset grown to factor times its variables: each variable gets
// factor-1 copies of its value under names of its own, names of the DTM's
// own variables ("&&..."), since a stored value for an item the description
// does not know is refused when the instance loads.
bool Grow(Project& project, int factor)
{
    const auto data = project.Dtm()->DataManager();
    QList<QPair<QString, QString>> variables;
    for (const xml::XmlNode& variable : data->DataCache()->SelectNodes(QStringLiteral("//fdt:DtmVariable"))) {
        const QString name = variable.Attribute(QStringLiteral("name"));
        QString value;
        data->XML_FdtVariable_Read(name, value);
        variables.append({name, value});
    }
    for (int copy = 1; copy < factor; ++copy)
        for (const auto& [name, value] : variables)
            if (!data->XML_FdtVariable_Write(QStringLiteral("&&copy%1&&").arg(copy) + name, value))
                return false;
    return true;
}

int64_t VariableCount(Project& project)
{
    return project.Dtm()->DataManager()->DataCache()->SelectNodes(QStringLiteral("//fdt:DtmVariable")).size();
}

// A project of the full dataset grown by the benchmark's factor; false (the
// benchmark skipped) when it could not be built.
bool Prepare(benchmark::State& state, Project& project)
{
    QString error = project.Error();
    if (error.isEmpty() && !Grow(project, static_cast<int>(state.range(0))))
        error = QStringLiteral("the dataset did not grow");
    if (error.isEmpty())
        return true;
    // Told at once: the report of a series whose run failed may never be printed.
    std::fprintf(stderr, "dataset of %lld times the variables: %s\n", static_cast<long long>(state.range(0)),
                 qPrintable(error));
    state.SkipWithError(error.toStdString().c_str());
    return false;
}

void BM_GetParameters(benchmark::State& state)
{
    Project project;
    if (!Prepare(state, project))
        return;
    const auto dtm = project.Dtm();
    const qsizetype size = dtm->GetParameters(QStringLiteral("FDT")).size();
    for (auto _ : state) {
        const QString parameters = dtm->GetParameters(QStringLiteral("FDT"));
        benchmark::DoNotOptimize(parameters.constData());
    }
    state.counters["characters"] = static_cast<double>(size);
    state.counters["variables"] = static_cast<double>(VariableCount(project));
    state.SetComplexityN(VariableCount(project));
}
BENCHMARK(BM_GetParameters)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_Save(benchmark::State& state)
{
    Project project;
    if (!Prepare(state, project))
        return;
    const auto dtm = project.Dtm();
    for (auto _ : state) {
        automation::PropertyBag bag;
        dtm->WriteProperties(bag);
        benchmark::DoNotOptimize(bag);
    }
    state.counters["variables"] = static_cast<double>(VariableCount(project));
    state.SetComplexityN(VariableCount(project));
}
BENCHMARK(BM_Save)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A new DTM object for the stored instance, as in a new process (the
// previous one goes with its frame); null when none was made.
std::shared_ptr<clsTkDispatcher> NewDtm(Project& project)
{
    project.NewFrame();
    return project.frame->CreateDtm(kTag) ? project.Dtm() : nullptr;
}

// The load proper: the stored instance read and up to RUNNING.
bool Load(Project& project, clsTkDispatcher& dtm, const automation::PropertyBag& bag)
{
    dtm.ReadProperties(bag);
    return dtm.Environment(kTag, project.frame->Container(kTag)) && dtm.GetDtmStatus() == DtmStatus::Running;
}

// One timed load of the stored instance by a new DTM object; false, the
// benchmark stopped, when it did not reach RUNNING.
bool LoadStored(benchmark::State& state, Project& project, const automation::PropertyBag& bag)
{
    state.PauseTiming();
    const auto dtm = NewDtm(project);
    state.ResumeTiming();
    if (!dtm || !Load(project, *dtm, bag)) {
        state.SkipWithError("the stored instance did not reach RUNNING");
        return false;
    }
    return true;
}

// Values of items the description does not know (written by another
// version of it), numbered from..to-1, beside the dataset; false when one
// was not written.
bool WriteUnknownItems(Project& project, int64_t from, int64_t to)
{
    const auto data = project.Error().isEmpty() ? project.Dtm()->DataManager() : nullptr;
    for (int64_t i = from; data && i < to; ++i)
        if (!data->XML_FdtVariable_Write(QStringLiteral("unknownItem%1").arg(i), QString::number(i)))
            return false;
    return data != nullptr;
}

void BM_Load(benchmark::State& state)
{
    Project project;
    if (!Prepare(state, project))
        return;
    const int64_t variables = VariableCount(project);
    automation::PropertyBag bag;
    project.Dtm()->WriteProperties(bag);
    for (auto _ : state)
        if (!LoadStored(state, project, bag))
            break;
    state.counters["variables"] = static_cast<double>(variables);
    state.SetComplexityN(variables);
}
// The load's targets are judged on the smallest of a few repetitions.
void Repeated(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Repetitions(kRepetitions)
        ->ComputeStatistics("min", benchsupport::Smallest)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}
BENCHMARK(BM_Load)->Arg(1)->Arg(4)->Arg(16)->Apply(Repeated);

// The load of a stored instance whose dataset holds, beside the full
// dataset, this many values of items the description does not know (written
// by another version of it): each is named and dropped as the instance
// loads, and the load must stay linear in their number.
void BM_LoadUnknownItems(benchmark::State& state)
{
    Project project;
    QString error = project.Error();
    if (error.isEmpty() && !WriteUnknownItems(project, 0, state.range(0)))
        error = QStringLiteral("the unknown items were not written");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "dataset with %lld unknown items: %s\n", static_cast<long long>(state.range(0)),
                     qPrintable(error));
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const int64_t variables = VariableCount(project);
    automation::PropertyBag bag;
    project.Dtm()->WriteProperties(bag);
    for (auto _ : state) {
        if (!LoadStored(state, project, bag))
            break;
        state.PauseTiming();
        // Each one was dropped as the instance loaded.
        const bool dropped = VariableCount(project) == variables - state.range(0);
        state.ResumeTiming();
        if (!dropped) {
            state.SkipWithError("the unknown items were not dropped");
            break;
        }
    }
    state.counters["variables"] = static_cast<double>(variables);
    // The time per unknown item, full dataset included: the figure that
    // stays flat while the load is linear.
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate
                                                        | benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadUnknownItems)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The loads with none, 2,000 and 20,000 unknown items in turn; the
// counters give the microseconds per unknown item beyond the load with
// none, by the shortest load of each, and how many times that at 2,000 the
// one at 20,000 is.
void BM_UnknownItemsLinearity(benchmark::State& state)
{
    constexpr std::array<int64_t, 3> kUnknown{0, 2000, 20000};
    Project project;
    std::array<automation::PropertyBag, kUnknown.size()> bags;
    for (size_t i = 0; i < kUnknown.size(); ++i) {
        if (!WriteUnknownItems(project, i == 0 ? 0 : kUnknown[i - 1], kUnknown[i])) {
            state.SkipWithError("the unknown items were not written");
            return;
        }
        project.Dtm()->WriteProperties(bags[i]);
    }
    const int64_t known = VariableCount(project) - kUnknown.back();
    std::array<double, kUnknown.size()> shortest;
    shortest.fill(std::numeric_limits<double>::max());
    for (auto _ : state) {
        double iteration = 0;
        for (size_t i = 0; i < kUnknown.size(); ++i) {
            const auto dtm = NewDtm(project);
            const auto start = std::chrono::steady_clock::now();
            const bool loaded = dtm && Load(project, *dtm, bags[i]);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Each unknown one was dropped as the instance loaded.
            if (!loaded || VariableCount(project) != known) {
                state.SkipWithError("the stored instance did not load without its unknown items");
                return;
            }
            shortest[i] = std::min(shortest[i], seconds);
            iteration += seconds;
        }
        state.SetIterationTime(iteration);
    }
    const double perFew = (shortest[1] - shortest[0]) * 1e6 / static_cast<double>(kUnknown[1]);
    const double perMany = (shortest[2] - shortest[0]) * 1e6 / static_cast<double>(kUnknown[2]);
    state.counters["us_per_item_2000"] = perFew;
    state.counters["us_per_item_20000"] = perMany;
    state.counters["growth"] = perMany / perFew;
}
BENCHMARK(BM_UnknownItemsLinearity)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

std::optional<double> SmallestOf(const benchsupport::Figures& figures, const std::string& run)
{
    return figures.Milliseconds(run + "/repeats:" + std::to_string(kRepetitions) + "_min");
}

benchsupport::Verdict FullDatasetLoad(const benchsupport::Figures& figures)
{
    constexpr double kMostMilliseconds = 3.5;
    const std::optional<double> load = SmallestOf(figures, "BM_Load/1");
    if (!load)
        return {benchsupport::Verdict::Outcome::NotJudged, "the full dataset's load (BM_Load/1) did not run"};
    char text[160];
    std::snprintf(text, sizeof text, "the full dataset loads in %.2f ms, at most %.1f ms", *load, kMostMilliseconds);
    return {*load <= kMostMilliseconds ? benchsupport::Verdict::Outcome::Met : benchsupport::Verdict::Outcome::Missed,
            text};
}

benchsupport::Verdict LinearInUnknownItems(const benchsupport::Figures& figures)
{
    constexpr double kMostGrowth = 2.0;
    const std::string run = "BM_UnknownItemsLinearity/min_time:2.000/manual_time";
    const std::optional<double> perFew = figures.Counter(run, "us_per_item_2000");
    const std::optional<double> perMany = figures.Counter(run, "us_per_item_20000");
    if (!perFew || !perMany)
        return {benchsupport::Verdict::Outcome::NotJudged,
                "the loads with 0, 2,000 and 20,000 unknown items (BM_UnknownItemsLinearity) did not run"};
    char text[200];
    std::snprintf(text, sizeof text,
                  "a load takes %.2f us per unknown item at 20,000 of them, %.2f us at 2,000: %.2f times, at most %.1f",
                  *perMany, *perFew, *perMany / *perFew, kMostGrowth);
    return {*perMany <= kMostGrowth * *perFew ? benchsupport::Verdict::Outcome::Met
                                            : benchsupport::Verdict::Outcome::Missed,
            text};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The measurement, not the trace, is what this program reports.
    DataTypes::SetTraceSink([](const QString&) {});
    applet::AppletTrace::SetSink([](applet::AppletTrace::Level, const QString&) {});
    return benchsupport::RunBenchmarks(argc, argv, {FullDatasetLoad, LinearInUnknownItems});
}
