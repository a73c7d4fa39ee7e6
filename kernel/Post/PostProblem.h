#pragma once
// Why a post-processor named by a plan cannot be had, for the line that refuses the plan: the settings file
// that cannot be read, does not exist, is no settings file or has no registration of that name; the
// registration that lacks a value; the post's own file that is missing or does not compile.

#include "Post/PostProcessor.h"
#include "Runtime/KString.h"

// `post` is what FindPostProcessor gave (null: none); empty when no reason is known.
CString PostProcessorProblem(const CString& name, const CPostProcessor* post);
