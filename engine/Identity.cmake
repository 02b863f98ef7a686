# The plug-in's identity: every name, code and address the host, the wrappers and the
# about panel see is set here once. engine/Identity.h.in carries them into the code.
set(TAMSEL_NAME            "Tamsel")
set(TAMSEL_DESCRIPTION     "The track from across the street. One knob: how far away.")
set(TAMSEL_MAKER           "Orvane Audio")
set(TAMSEL_VERSION         "${PROJECT_VERSION}")   # 0.1.1, version code 0x000101
set(TAMSEL_MAKER_HOST      "orvane-audio.com")
set(TAMSEL_MAKER_URL       "https://orvane-audio.com/tamsel")
set(TAMSEL_MANUFACTURER_CODE "Rvna")
set(TAMSEL_PLUGIN_CODE     "Tmsl")
set(TAMSEL_AAX_IDENTIFIER  "com.orvane-audio.tamsel")
set(TAMSEL_AAX_CATEGORY    "ePlugInCategory_Effect")   # JUCE 7.0.5 spelling; bit 0x2000
set(TAMSEL_AAX_PAGE_TABLE  "TamselPageTables.xml")
set(TAMSEL_LV2_URI         "https://orvane-audio.com/plugins/tamsel")
