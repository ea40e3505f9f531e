#pragma once

namespace tarvel
{
// The maker's web site, opened by the header's logo and the editor's footer link.
inline constexpr const char* makerWebAddress = "https://drovix.com";

// The maker's web domain: the text the footer link stands for (its width sizes the link's hot area).
inline constexpr const char* makerWebDomain = "drovix.com";

// The maker's wordmark as text, where its image is missing.
inline constexpr const char* makerWordmarkText = "DROVIX";
} // namespace tarvel
