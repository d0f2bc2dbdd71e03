#pragma once

// Text of a shipped schema or data script by its file name without extension
// ("contagem", "comum", "alimentacao", "drav", "zq", "drav_demo", "zq_demo"); nullptr when there is
// none.
const char* SchemaSql(const char* name);
