// The interactive viewer: one self-contained HTML page (script, style and data inline,
// nothing fetched) that draws the dendrogram and the heatmaps on canvas.
#pragma once

#include <string>

#include "result_model.h"
#include "viewer_data.h"

class OutputFile;

// The page's script, style and markup, kept as files of their own in viewer/ and
// compiled in by the build.
extern const char VIEWER_SCRIPT[];
extern const char VIEWER_STYLE[];
extern const char VIEWER_BODY[];

// Writes the page of `data` (made from `document` by viewer_data); `title` names the
// result (its file name) in the page.
void write_html_page(const ResultModel& document, const ViewerData& data, const std::string& title,
                     OutputFile& out);
