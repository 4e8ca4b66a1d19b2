/*
 * Provides a SOP built into the host, which needs no plug-in library: a square and a circle
 * written to the recorder as coloured points and polygons. makeShapesNode wraps the operator in a
 * Node with a hand-filled PluginInfo. The operator keeps no state and ignores its inputs, so each
 * execute records the same shapes.
 */
#include "host/shapes_sop.h"

#include <cmath>
#include <numbers>

#include "host/node_inputs.h"
#include "host/sop_output_recorder.h"

namespace qv::host {

namespace {

class ShapesSop final : public SopInstance {
  public:
    void setupParameters(ParameterStore&) override {}
    void pulsePressed(const char*) override {}
    int32_t getNumInfoCHOPChans() override { return 0; }
    InfoChannel getInfoCHOPChan(int32_t) override { return {}; }
    bool getInfoDATSize(InfoTableSize&) override { return false; }
    void getInfoDATEntries(int32_t, int32_t, std::vector<std::string>&) override {}
    std::string getWarningString() override { return {}; }
    std::string getErrorString() override { return {}; }
    std::string getInfoPopupString() override { return "A red square and a green-blue circle"; }
    // Leaves the settings as the caller filled them in.
    void getGeneralInfo(SopGeneralInfo&, const NodeInputs&) override {}
    void executeVBO(const NodeInputs&) override {}

    void execute(SopOutputRecorder& out, const NodeInputs&) override {
        // Square of side 1 centred at (-0.4, 0).
        const float corners[4][2] = {{-0.9f, -0.5f}, {0.1f, -0.5f}, {0.1f, 0.5f}, {-0.9f, 0.5f}};
        std::vector<int32_t> square;
        for (const auto& corner : corners) {
            // The polygon is built from the indices addPoint returns, so it does not depend on
            // numbering from 0.
            const int32_t index = out.addPoint({corner[0], corner[1], 0.0f});
            out.setColor({1.0f, 0.0f, 0.0f, 1.0f}, index);
            square.push_back(index);
        }
        out.addPolygon(square, true);

        // Circle of radius 0.3 at (0.45, 0.1), 32 points, green turning to blue.
        constexpr int kPoints = 32;
        std::vector<int32_t> circle;
        for (int i = 0; i < kPoints; ++i) {
            // Divides by kPoints, so the last point lies at 348.75 degrees, one step short of the
            // first, and no point is doubled.
            const double angle = 2.0 * std::numbers::pi * i / kPoints;
            const int32_t index =
                out.addPoint({static_cast<float>(0.45 + 0.3 * std::cos(angle)),
                              static_cast<float>(0.1 + 0.3 * std::sin(angle)), 0.0f});
            // Divides by kPoints - 1 so that the last point, i = 31, reaches t = 1 and is fully
            // blue.
            const float t = static_cast<float>(i) / (kPoints - 1);
            out.setColor({0.0f, 1.0f - t, t, 1.0f}, index);
            circle.push_back(index);
        }
        out.addPolygon(circle, true);
        // A fixed box, not computed from the points; they span -0.9 to 0.75 in x and -0.5 to 0.5
        // in y. Larger shapes would need a larger box.
        out.setBoundingBox({-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f});
    }
};

}  // namespace

std::unique_ptr<Node> makeShapesNode(const std::string& name) {
    PluginInfo info;
    info.family = OperatorFamily::Sop;
    // The same SOP API version that PluginLibrary::load accepts.
    info.apiVersion = 2;
    info.opType = "Shapes";
    info.opLabel = "Shapes";
    info.opIcon = "Shp";
    return std::make_unique<Node>(name, info, std::make_unique<ShapesSop>());
}

}  // namespace qv::host
