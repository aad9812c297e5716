// The compiled half of the Python module: the in-process run, and the shortest text of
// single-precision values for the documents the module writes.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "document_numbers.h"
#include "in_process_run.h"
#include "run_thread.h"

namespace py = pybind11;

namespace {

template <typename T>
py::array_t<T> array_of(const std::vector<T>& values) {
    py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

py::list tracks_of(const SequenceResult& sequence) {
    py::list tracks;
    for (const TrackResult& track : sequence.tracks) {
        tracks.append(py::make_tuple(py::bytes(track.name), array_of(track.values),
                                     array_of(track.weights), track.active));
    }
    return tracks;
}

py::dict settings_of(const RunSettings& settings) {
    py::dict result;
    result["mergeStyle"] = settings.mergeStyle;
    result["scoreStyle"] = settings.scoreStyle;
    result["normalization"] = settings.normalization;
    result["weighting"] = settings.weighting;
    result["usemirroring"] = settings.usemirroring;
    result["cuts"] = settings.cuts;
    result["minCommon"] = settings.minCommon;
    return result;
}

// Per-sequence fields as arrays in position order, tracks as lists of
// (name, values, weights, active).
py::dict result_of(const RunResult& run) {
    const size_t count = run.sequences.size();
    std::vector<int32_t> order(count), ss1(count), ss2(count), cutstart(count), cutend(count),
        treesize(count), shift(count), alignmentshift(count), mirrored(count);
    std::vector<float> distance(count);
    py::list identifiers, tracks;
    for (size_t p = 0; p < count; ++p) {
        const SequenceResult& s = run.sequences[p];
        order[p] = s.order;
        ss1[p] = s.ss1;
        ss2[p] = s.ss2;
        cutstart[p] = s.cutstart;
        cutend[p] = s.cutend;
        treesize[p] = s.treesize;
        shift[p] = s.shift;
        alignmentshift[p] = s.alignmentshift;
        mirrored[p] = s.mirrored;
        distance[p] = s.distance;
        identifiers.append(py::bytes(s.identifier));
        tracks.append(tracks_of(s));
    }
    py::dict result;
    result["document"] = py::bytes(run.document);
    result["messages"] = py::bytes(run.messages);
    result["settings"] = settings_of(run.settings);
    result["identifier"] = identifiers;
    result["tracks"] = tracks;
    result["order"] = array_of(order);
    result["ss1"] = array_of(ss1);
    result["ss2"] = array_of(ss2);
    result["cutstart"] = array_of(cutstart);
    result["cutend"] = array_of(cutend);
    result["treesize"] = array_of(treesize);
    result["shift"] = array_of(shift);
    result["alignmentshift"] = array_of(alignmentshift);
    result["mirrored"] = array_of(mirrored);
    result["distance"] = array_of(distance);
    return result;
}

// How often a waiting caller looks for Ctrl-C: a run stops within about this time plus
// one row of the score matrix or one merge.
constexpr std::chrono::milliseconds SIGNAL_POLL{20};

// Runs the document on the run thread while the caller waits with the interpreter lock
// released, looking for signals (Ctrl-C) now and then; a signal's exception stops the
// run and is raised once the run has ended and released its memory.
RunResult run_on_run_thread(const std::string& text) {
    RunStopSwitch stop;
    auto task = std::make_shared<std::packaged_task<RunResult()>>(
        [&text, &stop] { return run_document(text, &stop); });
    std::future<RunResult> outcome = task->get_future();
    std::optional<py::error_already_set> signal_error;
    {
        const py::gil_scoped_release released;
        hand_to_run_thread([task] { (*task)(); });
        while (outcome.wait_for(SIGNAL_POLL) != std::future_status::ready) {
            if (signal_error) continue;
            const py::gil_scoped_acquire acquired;
            if (PyErr_CheckSignals() != 0) {
                signal_error.emplace();  // takes the exception the handler raised
                stop.stop();
            }
        }
    }
    if (signal_error) {
        try {
            outcome.get();  // the run's memory is already released; its own outcome is moot
        } catch (const std::exception&) {
        }
        throw std::move(*signal_error);
    }
    return outcome.get();
}

py::dict run(const py::bytes& document) {
    const std::string text = document;
    try {
        return result_of(run_on_run_thread(text));
    } catch (const RunError& error) {
        py::dict failure;
        failure["error"] = py::bytes(error.what());
        failure["messages"] = py::bytes(error.messages());
        return failure;
    }
}

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

const float* float_data(const FloatArray& values, const char* what) {
    if (values.ndim() != 1) throw std::invalid_argument(std::string(what) + " takes a 1-D array");
    return values.data();
}

// The shortest texts that read back as the same single-precision values, for finite
// values, joined by commas.
std::string float_list_text(const FloatArray& values) {
    const float* data = float_data(values, "float_list_text");
    const py::ssize_t count = values.shape(0);
    std::string text;
    text.reserve(static_cast<size_t>(count) * 10);
    for (py::ssize_t i = 0; i < count; ++i) {
        if (!std::isfinite(data[i])) throw std::invalid_argument("float_list_text: value not finite");
        if (i > 0) text.push_back(',');
        append_number(text, data[i], NumberFormat::exact);
    }
    return text;
}

py::array_t<float> document_floats(const py::bytes& document) {
    const std::string text = document;
    return array_of(result_document_floats(text));
}

py::bytes document_with_floats(const py::bytes& document, const FloatArray& floats, bool exact) {
    const std::string text = document;
    const float* data = float_data(floats, "document_with_floats");
    return py::bytes(result_document_with_floats(text, data, static_cast<size_t>(floats.shape(0)),
                                                 exact ? NumberFormat::exact : NumberFormat::six_decimals));
}

}  // namespace

PYBIND11_MODULE(_core, module) {
    module.doc() = "The clustering tool run inside the process (see the aligncluster package).";
    module.attr("version") = ALIGNCLUSTER_VERSION;
    module.def("run", &run, py::arg("document"),
               "Runs the tool on a document text; a dict of the result, or of the error.");
    module.def("float_list_text", &float_list_text, py::arg("values"),
               "Shortest round-trip texts of float32 values, joined by commas.");
    module.def("document_floats", &document_floats, py::arg("document"),
               "The floating-point numbers of a result document, in order, as float32 (NaN for null).");
    module.def("document_with_floats", &document_with_floats, py::arg("document"), py::arg("floats"),
               py::arg("exact"),
               "The result document with its floating-point numbers written anew from `floats`, "
               "exact or with six decimals.");
}
