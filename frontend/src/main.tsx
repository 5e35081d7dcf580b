import "./styles/index.css";
import { startPage } from "./bootstrap";

void startPage(window.location.search, document.getElementById("root"));
