/** The product's name: the title of a window without an active project. */
export const APP_NAME = "QuillPane";
