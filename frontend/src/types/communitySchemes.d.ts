// The bundled community collection, converted at build time.
declare module "virtual:community-schemes" {
  import type { CommunityScheme } from "../themes/communitySchemes";
  const schemes: CommunityScheme[];
  export default schemes;
}
